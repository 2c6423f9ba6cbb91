#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace wb {

/// A key-value store of 32-bit integers, floats and strings kept in a JSON file. Every write reaches the
/// disk at once and atomically (see WriteFileAtomically), so a crash never loses a completed write and
/// never leaves a half-written file. A file that cannot be read is moved aside (logged) and the store
/// starts empty. Main thread only.
class PreferenceStore {
  public:
    /// Opens the store kept in `file` (which need not exist yet).
    explicit PreferenceStore(std::filesystem::path file);

    /// The game's store: "prefs.json" in the persistent data folder. Opened on first use, and opened
    /// anew when the data folder setting has changed since.
    static PreferenceStore& Shared();

    bool HasKey(std::string_view key) const;
    /// The value under `key`, or `defaultValue` when the key is absent or holds another kind of value.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;

    /// Stores the value (replacing any kind of value under `key`) and writes the file. A failed write is
    /// logged; the value stays in memory and the next write tries again.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int32_t, float, std::string>;

    void Load();
    void SetAside(const std::string& reason);
    void Set(std::string_view key, Value value);
    void Save();

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
    bool unsaved_ = false;
};

}  // namespace wb
