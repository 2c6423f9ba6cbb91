#include "engine/prefs/PreferenceStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDataFolder.h"
#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"

namespace wb {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    return files;
}

class PreferenceStoreTest : public ::testing::Test {
  protected:
    test::TempDataFolder folder;
    fs::path file = folder.Path() / "prefs.json";
};

TEST_F(PreferenceStoreTest, ValuesOfEachKindSurviveReopening) {
    {
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("count"));
        EXPECT_EQ(store.GetInt("count", 5), 5);
        store.SetInt("count", -42);
        store.SetInt("max", INT32_MAX);
        store.SetFloat("volume", 0.25f);
        store.SetFloat("whole", 2.0f);
        store.SetString("doc", "{\"a\": 1}\n\"quoted\" ünïcode");
        store.SetString("empty", "");
    }
    const PreferenceStore store(file);
    EXPECT_TRUE(store.HasKey("count"));
    EXPECT_TRUE(store.HasKey("empty"));
    EXPECT_EQ(store.GetInt("count"), -42);
    EXPECT_EQ(store.GetInt("max"), INT32_MAX);
    EXPECT_EQ(store.GetFloat("volume"), 0.25f);
    // A float that happens to be whole stays a float.
    EXPECT_EQ(store.GetFloat("whole"), 2.0f);
    EXPECT_EQ(store.GetInt("whole", 7), 7);
    EXPECT_EQ(store.GetString("doc"), "{\"a\": 1}\n\"quoted\" ünïcode");
    // Asking for another kind than the stored one gives the default.
    EXPECT_EQ(store.GetString("count", "none"), "none");
    EXPECT_EQ(store.GetFloat("doc", 1.5f), 1.5f);
}

TEST_F(PreferenceStoreTest, AWriteReplacesAValueOfAnotherKind) {
    PreferenceStore store(file);
    store.SetString("key", "text");
    store.SetInt("key", 3);
    EXPECT_EQ(store.GetInt("key"), 3);
    EXPECT_EQ(store.GetString("key", "gone"), "gone");
    EXPECT_EQ(PreferenceStore(file).GetInt("key"), 3);
}

TEST_F(PreferenceStoreTest, EveryWriteIsOnDiskAtOnce) {
    PreferenceStore store(file);
    store.SetInt("a", 1);
    EXPECT_EQ(PreferenceStore(file).GetInt("a"), 1);
    store.SetString("b", "x");
    EXPECT_EQ(PreferenceStore(file).GetString("b"), "x");
    // Only the store's file is left behind: the temporary one was renamed over it.
    EXPECT_EQ(FilesIn(folder.Path()), std::vector<fs::path>{file});
}

TEST_F(PreferenceStoreTest, AnUnreadableFileIsSetAsideNotLost) {
    for (const std::string& corrupt :
         {std::string("{\"SoundOn\": 1, trunc"), std::string("[1, 2]"), std::string("\0\0\0", 3)}) {
        for (const auto& f : FilesIn(folder.Path())) {
            fs::remove(f);
        }
        WriteFile(file, corrupt);
        LogCapture log;
        PreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("SoundOn"));
        EXPECT_TRUE(log.Contains("moved it to")) << corrupt;

        std::vector<fs::path> aside;
        for (const auto& f : FilesIn(folder.Path())) {
            if (f != file) {
                aside.push_back(f);
            }
        }
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(aside[0].filename().string().find("prefs.json.unreadable-"), std::string::npos);
        EXPECT_EQ(ReadFile(aside[0]), corrupt);

        // The store goes on with a fresh file; the one set aside stays as it was.
        store.SetInt("SoundOn", 0);
        EXPECT_EQ(PreferenceStore(file).GetInt("SoundOn", 1), 0);
        EXPECT_EQ(ReadFile(aside[0]), corrupt);
    }
}

// Opens the store on another thread, so that a loader that blocks ends the test instead of hanging it
// (or reading an endless device until the memory runs out).
PreferenceStore OpenWithin(const fs::path& file, std::chrono::seconds limit) {
    std::packaged_task<PreferenceStore()> open([file] { return PreferenceStore(file); });
    std::future<PreferenceStore> opened = open.get_future();
    std::thread(std::move(open)).detach();
    if (opened.wait_for(limit) != std::future_status::ready) {
        std::fprintf(stderr, "opening %s did not finish within %lld s\n", file.c_str(),
                     static_cast<long long>(limit.count()));
        std::_Exit(1);
    }
    return opened.get();
}

// A pipe at the file's place used to hang start-up, and a link to an endless device to read until the
// memory ran out.
TEST_F(PreferenceStoreTest, AnythingButAFileWithinTheLimitIsSetAsideAtOnce) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> make;
    } cases[]{
        {"a pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
        {"a link to an endless device", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
        {"a folder",
         [](const fs::path& at) {
             fs::create_directory(at);
             WriteFile(at / "inside.txt", "kept");
         }},
        {"a file over the limit",
         [](const fs::path& at) {
             WriteFile(at, "{\"s\": \"" + std::string(PreferenceStore::kMaxFileBytes, 'x') + "\"}");
         }},
    };
    const fs::path other = folder.Path() / "RenderModel" / "Earth.png";
    for (const auto& c : cases) {
        for (const auto& f : FilesIn(folder.Path())) {
            fs::remove_all(f);
        }
        fs::create_directories(other.parent_path());
        WriteFile(other, "the player's snapshot");
        c.make(file);
        LogCapture log;
        PreferenceStore store = OpenWithin(file, std::chrono::seconds(10));
        EXPECT_FALSE(store.HasKey("s")) << c.what;
        EXPECT_TRUE(log.Contains("moved it to")) << c.what;

        // Set aside under a new name, not deleted; the rest of the folder is as it was.
        std::vector<fs::path> aside;
        for (const auto& f : FilesIn(folder.Path())) {
            if (f.filename().string().starts_with("prefs.json.unreadable-")) {
                aside.push_back(f);
            }
        }
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << c.what;
        EXPECT_EQ(ReadFile(other), "the player's snapshot") << c.what;
        if (fs::is_directory(aside[0])) {
            EXPECT_EQ(ReadFile(aside[0] / "inside.txt"), "kept");
        }

        // The store goes on with a fresh file.
        store.SetInt("SoundOn", 0);
        EXPECT_EQ(PreferenceStore(file).GetInt("SoundOn", 1), 0) << c.what;
    }
}

TEST_F(PreferenceStoreTest, AFileAtTheLimitIsRead) {
    const std::string frame = "{\"s\": \"\"}";
    WriteFile(file, "{\"s\": \"" + std::string(PreferenceStore::kMaxFileBytes - frame.size(), 'x') + "\"}");
    ASSERT_EQ(fs::file_size(file), PreferenceStore::kMaxFileBytes);
    EXPECT_EQ(PreferenceStore(file).GetString("s").size(), PreferenceStore::kMaxFileBytes - frame.size());
}

TEST_F(PreferenceStoreTest, ValuesOfUnknownKindsAreDroppedWithAMessage) {
    WriteFile(file, R"({"n": 3, "flag": true, "list": [1], "huge": 99999999999, "s": "ok", "far": 1e53,
                        "tiny": 1e-3})");
    LogCapture log;
    const PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("n"), 3);
    EXPECT_EQ(store.GetString("s"), "ok");
    EXPECT_EQ(store.GetFloat("tiny"), 1e-3f);
    EXPECT_FALSE(store.HasKey("flag"));
    EXPECT_FALSE(store.HasKey("huge"));
    EXPECT_TRUE(log.Contains("\"flag\""));
    // Found by the fuzzer: a float beyond a float's range read as infinite, and the next save wrote it as
    // null, which the load after that dropped.
    EXPECT_FALSE(store.HasKey("far"));
    EXPECT_TRUE(log.Contains("\"far\""));
}

TEST_F(PreferenceStoreTest, AFailedWriteIsLoggedAndKeptInMemory) {
    const fs::path blocker = folder.Path() / "not-a-folder";
    WriteFile(blocker, "x");
    PreferenceStore store(blocker / "prefs.json");
    LogCapture log;
    store.SetInt("a", 1);
    EXPECT_TRUE(log.Contains("cannot save"));
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, TheSharedStoreFollowsTheDataFolderSetting) {
    PreferenceStore::Shared().SetInt("here", 1);
    EXPECT_EQ(PreferenceStore::Shared().File(), file);
    EXPECT_TRUE(fs::exists(file));
    {
        test::TempDataFolder other;
        EXPECT_FALSE(PreferenceStore::Shared().HasKey("here"));
    }
    EXPECT_EQ(PreferenceStore::Shared().GetInt("here"), 1);
}

TEST(PersistentDataFolder, SettingThenXdgThenHome) {
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"WORLDBREAKER_DATA_DIR", "XDG_DATA_HOME", "HOME"}) {
        const char* v = std::getenv(name);
        saved.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
    }
    ::setenv("HOME", "/home/player", 1);
    ::unsetenv("WORLDBREAKER_DATA_DIR");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PersistentDataFolder(), fs::path("/home/player/.local/share/worldbreaker"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(PersistentDataFolder(), fs::path("/home/player/.local/share/worldbreaker"));
    ::setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(PersistentDataFolder(), fs::path("/data/worldbreaker"));
    ::setenv("WORLDBREAKER_DATA_DIR", "/tmp/wb-test", 1);
    EXPECT_EQ(PersistentDataFolder(), fs::path("/tmp/wb-test"));
    for (const Saved& s : saved) {
        if (s.value) {
            ::setenv(s.name, s.value->c_str(), 1);
        } else {
            ::unsetenv(s.name);
        }
    }
}

std::string Payload(int32_t i) {
    // The length varies, so a torn write would show as a truncated or mixed document.
    return std::to_string(i) + ":" +
           std::string(static_cast<size_t>(i % 997) * 7, static_cast<char>('a' + i % 26));
}

// A child process writes without pause and is killed at some moment of its series; the store must then
// hold the last write the child completed (or the one it was finishing), and every earlier key.
TEST_F(PreferenceStoreTest, AKilledWriterLosesNothingCompleted) {
    {
        PreferenceStore store(file);
        store.SetInt("SoundOn", 0);
        store.SetString("android_config", "{\"admob_show_inter\": 0}");
    }
    int32_t start = 0;
    for (int round = 0; round < 4; ++round) {
        int reports[2];
        ASSERT_EQ(::pipe(reports), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(reports[0]);
            PreferenceStore store(file);
            for (int32_t i = start + 1;; ++i) {
                store.SetString("record", Payload(i));
                store.SetInt("counter", i);
                if (::write(reports[1], &i, sizeof i) != sizeof i) {
                    ::_exit(1);
                }
            }
        }
        ::close(reports[1]);
        int32_t completed = start;
        int32_t value = 0;
        const int killAfter = 60 + round * 37;
        for (int n = 0; n < killAfter; ++n) {
            ASSERT_EQ(::read(reports[0], &value, sizeof value), static_cast<ssize_t>(sizeof value));
            completed = value;
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(reports[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
            completed = value;
        }
        ::close(reports[0]);

        LogCapture log;
        const PreferenceStore store(file);
        EXPECT_FALSE(log.Contains("cannot read")) << "round " << round;
        // Killed after the record's write but before the counter's, or in the middle of the next round.
        const int32_t counter = store.GetInt("counter", start);
        EXPECT_TRUE(counter == completed || counter == completed + 1) << counter << " vs " << completed;
        const std::string record = store.GetString("record");
        EXPECT_TRUE(record == Payload(counter) || record == Payload(counter + 1)) << "round " << round;
        EXPECT_EQ(store.GetInt("SoundOn", 1), 0);
        EXPECT_EQ(store.GetString("android_config"), "{\"admob_show_inter\": 0}");
        start = counter + 1;
    }
}

// The same, with the crash placed at each step of a write: before the rename the old value must stand,
// after it the new one.
TEST_F(PreferenceStoreTest, ACrashInsideAWriteLeavesTheOldOrTheNewValue) {
    const std::vector<std::pair<AtomicWriteStep, bool>> steps{{AtomicWriteStep::PartlyWritten, false},
                                                              {AtomicWriteStep::Flushed, false},
                                                              {AtomicWriteStep::Renamed, true}};
    for (const auto& [step, newValueExpected] : steps) {
        {
            PreferenceStore store(file);
            store.SetString("record", Payload(1));
            store.SetInt("SoundOn", 0);
        }
        static AtomicWriteStep crashAt;
        crashAt = step;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PreferenceStore store(file);
            SetAtomicWriteProbe([](AtomicWriteStep now) {
                if (now == crashAt) {
                    ::raise(SIGKILL);
                }
            });
            store.SetString("record", Payload(2));
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        const PreferenceStore store(file);
        EXPECT_FALSE(log.Contains("cannot read"));
        EXPECT_EQ(store.GetString("record"), Payload(newValueExpected ? 2 : 1)) << static_cast<int>(step);
        EXPECT_EQ(store.GetInt("SoundOn", 1), 0);
    }
}

// Two writers of one file (two game processes baking the same cache file) each finish their own write:
// neither truncates nor renames away the other's half-written temporary.
TEST(AtomicFile, WritersOfOneFileDoNotTakeEachOthersTemporary) {
    const test::TempDataFolder folder;
    const std::filesystem::path file = folder.Path() / "shared.bin";
    const std::string a(200000, 'a');
    const std::string b(300000, 'b');
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (const std::string* content : {&a, &b, &a, &b}) {
        writers.emplace_back([&file, content, &failures] {
            for (int i = 0; i < 40; ++i) {
                std::string error;
                if (!WriteFileAtomically(file, *content, error)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(failures, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string held((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(held == a || held == b) << "a file of " << held.size() << " bytes";
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        left += entry.path() != file ? 1 : 0;
    }
    EXPECT_EQ(left, 0) << "temporaries left behind";
}

}  // namespace
}  // namespace wb
