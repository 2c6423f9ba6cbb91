/*
 * Checks two unrelated sets of helpers: searching a tree of nodes by name, downwards and upwards,
 * and reading and writing files. The node tests build small trees under one root and compare
 * addresses, since several nodes share a name. The file tests work in a temporary folder and read
 * the results back independently of the helper that wrote them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "TempFolder.h"
#include "game/util/FileUltil.h"
#include "game/util/TransformUltil.h"
#include "game/util/UltilsFuntion.h"

namespace wb::test {
namespace {

class NodeSearch : public EngineFixture {
  protected:
    Node& a = world().CreateNode("A");
};

TEST_F(NodeSearch, DirectChildWinsThenEarlierSubtree) {
    // A -> {B -> {C -> {X}}, D -> {X}}: the deep X under B wins over the shallower one under D.
    Node& b = a.CreateChild("B");
    Node& deep = b.CreateChild("C").CreateChild("X");
    a.CreateChild("D").CreateChild("X");
    EXPECT_EQ(TransformUltil::FindTransformRecursive(&a, "X"), &deep);
    // A -> {X, B -> {X}}: a direct child wins.
    Node& direct = a.CreateChild("X");
    // This X was added after B and D, yet it wins: all direct children are compared before any
    // subtree is entered.
    EXPECT_EQ(TransformUltil::FindTransformRecursive(&a, "X"), &direct);
    EXPECT_EQ(TransformUltil::FindTransformRecursive(&a, "x"), nullptr);  // exact, case-sensitive
}

TEST_F(NodeSearch, NeitherSearchMatchesItsStart) {
    Node& b = a.CreateChild("B");
    EXPECT_EQ(TransformUltil::FindTransformRecursive(&a, "A"), nullptr);
    // The root is itself called "A" and has no parent, so both searches come back empty.
    EXPECT_EQ(TransformUltil::FindParentRecursive(&a, "A"), nullptr);
    Node& leaf = b.CreateChild("A");
    EXPECT_EQ(TransformUltil::FindTransformRecursive(&a, "A"), &leaf);
    // The walk starts above the leaf, passes B and stops at the root, although the leaf has the
    // same name.
    EXPECT_EQ(TransformUltil::FindParentRecursive(&leaf, "A"), &a);
    EXPECT_EQ(TransformUltil::FindParentRecursive(&leaf, "B"), &b);
    EXPECT_EQ(TransformUltil::FindParentRecursive(&leaf, "Nope"), nullptr);
    EXPECT_EQ(TransformUltil::FindTransformRecursive(nullptr, "A"), nullptr);
}

class Files : public EngineFixture {
  protected:
    TempFolder folder{"wb-files"};
    // Built from the folder above, so it must be declared after it. It is only a path: tests that
    // need the directory create it.
    std::filesystem::path root = folder.Path() / "root";

    static std::string Read(const std::filesystem::path& p) {
        // Binary mode keeps line endings as they are on every platform. A file that cannot be
        // opened reads as an empty string.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Files, WriteFileCreatesMissingFoldersAndReplacesContent) {
    std::filesystem::create_directories(root);
    const std::string path = (root / "one/two/file.bin").string();
    const std::vector<uint8_t> first{'l', 'o', 'n', 'g', 'e', 'r'};
    const std::vector<uint8_t> second{'n', 'e', 'w'};
    FileUltil::WriteFile(path, first, true);
    EXPECT_EQ(Read(path), "longer");
    // The new content is shorter on purpose: written over the old bytes without cutting the file,
    // it would leave "newger".
    FileUltil::WriteFile(path, second, false);  // no replace flag: still exactly the new bytes
    EXPECT_EQ(Read(path), "new");
    FileUltil::WriteFile(path, first, true);
    EXPECT_EQ(Read(path), "longer");
}

TEST_F(Files, WriteFileErrorsReachTheCaller) {
    std::filesystem::create_directories(root);
    const std::string blocker = (root / "plain").string();
    FileUltil::WriteFile(blocker, std::vector<uint8_t>{1}, true);
    // The parent of the new path is a plain file, so no folder can be made there, and the error
    // must not be swallowed.
    EXPECT_THROW(FileUltil::WriteFile(blocker + "/inside.bin", std::vector<uint8_t>{1}, true),
                 std::filesystem::filesystem_error);
}

// Used to delete the empty folder and write a file in its place.
TEST_F(Files, ReplacingNeverDeletesAFolder) {
    const std::filesystem::path empty = root / "snapshots";
    std::filesystem::create_directories(empty);
    for (const bool isReplace : {true, false}) {
        EXPECT_THROW(FileUltil::WriteFile(empty.string(), std::vector<uint8_t>{1, 2}, isReplace),
                     std::filesystem::filesystem_error)
            << isReplace;
        // Throwing is not enough: the folder must still be there afterwards, with or without the
        // replace flag.
        EXPECT_TRUE(std::filesystem::is_directory(empty)) << isReplace;
    }
}

TEST_F(Files, LoadTextFileReadsRegisteredOrAssetTextElseEmpty) {
    engine().resources.RegisterText("dataTest", "a,b\n1,2\n");
    EXPECT_EQ(UltilsFuntion::LoadTextFile("dataTest"), "a,b\n1,2\n");
    EXPECT_EQ(UltilsFuntion::LoadTextFile("no/such/table"), "");
    std::filesystem::create_directories(root / "tables");
    // The temporary stream closes at the end of the statement, so the text is on disk before it is
    // loaded.
    std::ofstream(root / "tables/dataDisk.csv") << "x\n";
    engine().resources.SetAssetsFolder(root);
    // The name is given without its extension, and the .csv file is found.
    EXPECT_EQ(UltilsFuntion::LoadTextFile("tables/dataDisk"), "x\n");
    // This path leads to the same existing file, but by way of the parent folder; names that climb
    // out of the assets folder give an empty text.
    EXPECT_EQ(UltilsFuntion::LoadTextFile("../" + root.filename().string() + "/tables/dataDisk"), "");
}

}  // namespace
}  // namespace wb::test
