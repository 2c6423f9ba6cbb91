#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

/// Painted skins baked to files, so that a run after the first reads them instead of painting again.
namespace wb::planets {

/// The folder of baked skins: "planets-v{painter version}" under $WORLDBREAKER_CACHE_DIR when that is
/// set (the tests share one), else under "cache" in the persistent data folder. Read anew on every call.
std::filesystem::path SkinCacheFolder();

/// The RGBA texels baked under `name` at that size, or nothing when there is no such file, or it is of
/// another painter version or size, cut short or too long, or fails its checksum.
std::optional<std::vector<uint8_t>> ReadBakedSkin(const std::filesystem::path& folder, std::string_view name,
                                                  int width, int height);
/// The same read into `rgba`, whose storage is reused when it holds that size already (else it is sized
/// to it); false on any of the faults above, and then what `rgba` holds is of no use.
bool ReadBakedSkinInto(const std::filesystem::path& folder, std::string_view name, int width, int height,
                       std::vector<uint8_t>& rgba);
/// Bakes the texels under `name` (a reader sees the old file or the whole new one); false when the folder
/// cannot be written, with the reason in `failure` when given (a worker thread must not log), else logged.
bool WriteBakedSkin(const std::filesystem::path& folder, std::string_view name, int width, int height,
                    const std::vector<uint8_t>& rgba, std::string* failure = nullptr);

/// The skin baked earlier under `name` in `folder` when there is a good one, else `paint()`'s, baked there
/// for next time.
template <typename Paint>
std::vector<uint8_t> BakedOrPainted(const std::filesystem::path& folder, std::string_view name, int width,
                                    int height, Paint&& paint) {
    if (auto baked = ReadBakedSkin(folder, name, width, height)) {
        return std::move(*baked);
    }
    std::vector<uint8_t> rgba = paint();
    WriteBakedSkin(folder, name, width, height, rgba);
    return rgba;
}
/// The same in SkinCacheFolder().
template <typename Paint>
std::vector<uint8_t> BakedOrPainted(std::string_view name, int width, int height, Paint&& paint) {
    return BakedOrPainted(SkinCacheFolder(), name, width, height, std::forward<Paint>(paint));
}

}  // namespace wb::planets
