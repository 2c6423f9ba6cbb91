/*
 * Keeps preferences in a map, loaded from a JSON file by the constructor and written back whole
 * when a setter changes something. Getters look only at the map, and setters meet in Set, which
 * decides whether Save is needed. A file that cannot be read or parsed is renamed out of the way
 * if possible, and the store starts empty. After a failed save unsaved_ stays true, so the next
 * Set writes even if its value is unchanged.
 */
#include "engine/prefs/PreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"
#include "engine/prefs/PreferenceDocument.h"

namespace wb {
namespace {

// In UTC and without colons or spaces, so it suits a file name and names sort by time.
std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &utc);
    return text;
}

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

// The whole content of `file` when it is a regular file of at most `maxBytes`. Opening does not wait (a
// pipe would until someone writes to it), and reading stops past the limit (a file may grow meanwhile).
bool ReadRegularFile(const std::filesystem::path& file, uintmax_t maxBytes, std::string& content,
                     std::string& whyNot) {
    // O_NOCTTY keeps a terminal found at this path from becoming the process's controlling
    // terminal.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        whyNot = std::string("it cannot be opened: ") + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // Examines the open descriptor and not the path, so the answer is about the very file read
    // below, even if the name is replaced meanwhile.
    bool ok = ::fstat(fd, &info) == 0;
    if (!ok) {
        whyNot = std::string("it cannot be examined: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        whyNot = std::string("it is ") + KindOf(info.st_mode) + ", not a file";
        ok = false;
    } else if (static_cast<uintmax_t>(info.st_size) > maxBytes) {
        whyNot = "it is larger than " + std::to_string(maxBytes) + " bytes";
        ok = false;
    }
    char buffer[64 * 1024];
    // The total is checked before each append, so `content`, which must start empty, never grows
    // past the limit. With a limit of 100 and 90 bytes held, 10 more are kept and 11 are refused.
    // After a failure it may hold a part of the file.
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            whyNot = std::string("it cannot be read: ") + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (content.size() + static_cast<size_t>(n) > maxBytes) {
            whyNot = "it is larger than " + std::to_string(maxBytes) + " bytes";
            ok = false;
        } else {
            content.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

// Works out the path on every call, so a changed environment gives a new store for the new folder.
// That destroys the previous store, so callers should not hold on to the reference.
PreferenceStore& PreferenceStore::Shared() {
    static std::unique_ptr<PreferenceStore> shared;
    const std::filesystem::path file = PersistentDataFolder() / "prefs.json";
    if (!shared || shared->File() != file) {
        shared = std::make_unique<PreferenceStore>(file);
    }
    return *shared;
}

void PreferenceStore::Load() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) {
        return;  // a fresh installation
    }
    std::string content;
    std::string whyNot;
    if (!ReadRegularFile(file_, kMaxFileBytes, content, whyNot)) {
        SetAside(whyNot);
        return;
    }
    std::optional<PreferenceValues> values = ReadPreferenceDocument(content, file_.string(), &whyNot);
    if (!values) {
        SetAside(whyNot);
        return;
    }
    // Assigned only once the whole document has been read, so a rejected file leaves the map as it
    // was.
    values_ = std::move(*values);
}

void PreferenceStore::SetAside(const std::string& reason) {
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + Timestamp();
    std::error_code ec;
    // The timestamp counts whole seconds, and a rename would replace an earlier file set aside in
    // the same second. A number is added, starting at -2, until the name is free.
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file_;
        aside += ".unreadable-" + Timestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
        Log::Error("Preferences: cannot read " + file_.string() + " (" + reason +
                   ") and cannot move it aside (" + ec.message() +
                   "); starting with empty preferences, the next write replaces it");
        return;
    }
    Log::Warning("Preferences: cannot read " + file_.string() + " (" + reason + "); moved it to " +
                 aside.string() + " and starting with empty preferences");
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

// A missing key and a value of another type both give the default, since get_if returns null on a
// different type. Nothing is converted: GetInt on a stored 3.0 returns defaultValue. GetFloat and
// GetString work the same way.
int32_t PreferenceStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    const int32_t* value = it == values_.end() ? nullptr : std::get_if<int32_t>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    const float* value = it == values_.end() ? nullptr : std::get_if<float>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    const std::string* value = it == values_.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    Set(key, value);
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    // The copy is spelled out because a string_view does not turn into a std::string by itself.
    Set(key, std::string(value));
}

void PreferenceStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else if (it->second != value) {
        it->second = std::move(value);
    } else if (!unsaved_) {
        return;  // nothing new to write
    }
    Save();
}

// The map already holds the new value here, so getters return it even when the write fails.
void PreferenceStore::Save() {
    std::string error;
    unsaved_ = !WriteFileAtomically(file_, WritePreferenceDocument(values_), error);
    if (unsaved_) {
        Log::Error("Preferences: cannot save " + file_.string() + ": " + error);
    }
}

}  // namespace wb
