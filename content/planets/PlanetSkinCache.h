#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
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
/// Bakes the texels under `name` (a reader sees the old file or the whole new one); false (logged) when
/// the folder cannot be written.
bool WriteBakedSkin(const std::filesystem::path& folder, std::string_view name, int width, int height,
                    const std::vector<uint8_t>& rgba);

/// The skin baked earlier under `name` when there is a good one, else `paint()`'s, baked for next time.
template <typename Paint>
std::vector<uint8_t> BakedOrPainted(std::string_view name, int width, int height, Paint&& paint) {
    const std::filesystem::path folder = SkinCacheFolder();
    if (auto baked = ReadBakedSkin(folder, name, width, height)) {
        return std::move(*baked);
    }
    std::vector<uint8_t> rgba = paint();
    WriteBakedSkin(folder, name, width, height, rgba);
    return rgba;
}

}  // namespace wb::planets
