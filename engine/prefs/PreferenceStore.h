#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/prefs/PreferenceDocument.h"

namespace wb {

/// A key-value store of 32-bit integers, floats and strings kept in a JSON file. Every write reaches the
/// disk at once and atomically (see WriteFileAtomically), so a crash never loses a completed write and
/// never leaves a half-written file. A file that cannot be read is moved aside (logged) and the store
/// starts empty: so is anything at the file's place that is not a regular file (a folder, a pipe, a link
/// to a device) or is larger than kMaxFileBytes. Main thread only.
class PreferenceStore {
  public:
    /// Far above what the game stores (its two configuration documents are capped at 1 MiB each as they
    /// download, and escaping at most doubles them), and small enough to read at start-up.
    static constexpr uintmax_t kMaxFileBytes = uintmax_t{8} << 20;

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
    using Value = PreferenceValue;

    void Load();
    void SetAside(const std::string& reason);
    void Set(std::string_view key, Value value);
    void Save();

    std::filesystem::path file_;
    PreferenceValues values_;
    bool unsaved_ = false;
};

}  // namespace wb
