/*
 * Covers how resource lookups report what they cannot find, and when an asynchronous template load
 * finishes. A failed lookup returns an empty result and logs a hint, while an asynchronous request
 * stays pending until a frame has been stepped.
 */
#include <gmock/gmock.h>

#include "EngineFixture.h"
#include "engine/scene/Resources.h"

namespace wb::test {
namespace {

using ::testing::ElementsAre;

class ResourcesTest : public EngineFixture {};

TEST_F(ResourcesTest, AMissingPathLoadsEmptyAndIsLoggedOnceWithItsFix) {
    LogCapture log;
    // Nine failed lookups must leave three lines, one for each path, in the order of first use.
    for (int frame = 0; frame < 3; ++frame) {  // as a lookup made every frame would
        EXPECT_EQ(Resources::LoadTemplate("Weapons/Bigrocket"), nullptr);
        EXPECT_EQ(Resources::Load<int>("Sprites/Nothing"), nullptr);
        EXPECT_EQ(Resources::LoadText("../outside"), std::nullopt);
        Step();
    }
    EXPECT_FALSE(engine().resources.HasTemplate("Weapons/Other"));  // a question logs nothing
    EXPECT_THAT(
        log.Lines(),
        ElementsAre("no template at \"Weapons/Bigrocket\": register it in content/ or check the path",
                    "no asset of that type at \"Sprites/Nothing\": register it in content/ or check the path",
                    "no text at \"../outside\": a resource path is relative and stays inside the assets "
                    "folder"));
    log.Clear();
    EXPECT_EQ(Resources::LoadText("no/such/table"), std::nullopt);
    // Asserted rather than expected, because the next check indexes the first line.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_THAT(log.Lines()[0],
                ::testing::StartsWith("no text at \"no/such/table\": register it in content/, put "
                                      "the file in "));
}

TEST_F(ResourcesTest, AnAsynchronousLoadIsDoneAtTheEndOfTheFrame) {
    int builds = 0;
    engine().resources.RegisterTemplate("Fx/Boom", [&](Template&) { ++builds; });
    auto found = Resources::LoadTemplateAsync("Fx/Boom");
    auto missing = Resources::LoadTemplateAsync("Fx/Nothing");
    EXPECT_FALSE(found->isDone);
    // Neither registering nor requesting runs the builder; the count becomes 1 only when the frame
    // completes the load.
    EXPECT_EQ(builds, 0);
    Step();
    EXPECT_TRUE(found->isDone);
    ASSERT_NE(found->asset, nullptr);
    EXPECT_EQ(found->asset->Name(), "Boom");
    // A missing path still completes, with a null asset, so code waiting on isDone is not left
    // hanging.
    EXPECT_TRUE(missing->isDone);
    EXPECT_EQ(missing->asset, nullptr);
    EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace wb::test
