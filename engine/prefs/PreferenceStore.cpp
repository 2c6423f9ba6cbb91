#include "engine/prefs/PreferenceStore.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"

namespace wb {
namespace {

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof(text), "%Y%m%d-%H%M%S", &utc);
    return text;
}

std::optional<int32_t> AsInt32(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        return v <= uint64_t{INT32_MAX} ? std::optional<int32_t>(static_cast<int32_t>(v)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? std::optional<int32_t>(static_cast<int32_t>(v))
                                                : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    Load();
}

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
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream content;
    if (!in || !(content << in.rdbuf())) {
        SetAside("the file cannot be read");
        return;
    }
    const nlohmann::json document = nlohmann::json::parse(content.str(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        SetAside("it is not a JSON object");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (const std::optional<int32_t> whole = AsInt32(value)) {
            values_[key] = *whole;
        } else if (value.is_number_float()) {
            values_[key] = value.get<float>();
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else {
            Log::Warning("Preferences: ignored the value of \"" + key + "\" in " + file_.string() +
                         ": it is not a 32-bit integer, a float or a string");
        }
    }
}

void PreferenceStore::SetAside(const std::string& reason) {
    std::filesystem::path aside = file_;
    aside += ".unreadable-" + Timestamp();
    std::error_code ec;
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

void PreferenceStore::Save() {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        std::visit([&document, &key](const auto& v) { document[key] = v; }, value);
    }
    std::string error;
    // A string that is not UTF-8 has its bad bytes replaced (U+FFFD) rather than failing the whole write.
    const std::string text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    unsaved_ = !WriteFileAtomically(file_, text, error);
    if (unsaved_) {
        Log::Error("Preferences: cannot save " + file_.string() + ": " + error);
    }
}

}  // namespace wb
