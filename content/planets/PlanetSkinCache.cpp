/*
 * Stores painted planet skins on disk as raw RGBA pixels behind a fixed header, one file per name,
 * so that a later run can load a skin instead of painting it. Writing fills the header, checksums
 * the pixels and replaces the file in one step. Reading accepts a file only if its magic, painter
 * version, size, length and checksum all agree; a missing or damaged file is simply a miss, and
 * the caller paints the skin.
 */
#include "content/planets/PlanetSkinCache.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "content/planets/PlanetSkinPainter.h"
#include "engine/core/Log.h"
#include "engine/prefs/AtomicFile.h"
#include "engine/prefs/DataFolder.h"

namespace wb::planets {
namespace {

constexpr char kMagic[8] = {'W', 'B', 'S', 'K', 'I', 'N', '0', '1'};

struct Header {
    char magic[8];
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t reserved;
    uint64_t checksum;
};
// The struct is copied to and from disk as raw bytes, so padding or a changed field would shift
// the pixels behind it.
static_assert(sizeof(Header) == 32);

/// FNV-1a over 64-bit words in four lanes (the multiplies of one lane do not wait on another's).
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9CE484222325CBF2ull,
                         0x2325CBF29CE48422ull};
    const size_t words = bytes.size() / 8;
    // Word i goes to lane i % 4. With 20 bytes, words 0 and 1 go to lanes 0 and 1, and the 4 bytes
    // left over go to lane 0 below.
    for (size_t i = 0; i < words; ++i) {
        uint64_t word = 0;
        std::memcpy(&word, bytes.data() + i * 8, sizeof(word));
        uint64_t& lane = lanes[i % 4];
        lane = (lane ^ word) * kPrime;
    }
    for (size_t i = words * 8; i < bytes.size(); ++i) {
        lanes[0] = (lanes[0] ^ bytes[i]) * kPrime;
    }
    uint64_t h = lanes[0];
    // Multiplying between lanes makes their order count, so swapped lanes give another sum.
    for (int k = 1; k < 4; ++k) {
        h = (h ^ lanes[k]) * kPrime;
    }
    return h ^ bytes.size();
}

std::filesystem::path FileOf(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".bin");
}

}  // namespace

std::filesystem::path SkinCacheFolder() {
    // The painter version is part of the folder name, so raising it makes every older skin a miss.
    const std::string leaf = "planets-v" + std::to_string(kSkinPainterVersion);
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("WORLDBREAKER_CACHE_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir) / leaf;
    }
    return PersistentDataFolder() / "cache" / leaf;
}

std::optional<std::vector<uint8_t>> ReadBakedSkin(const std::filesystem::path& folder, std::string_view name,
                                                  int width, int height) {
    std::vector<uint8_t> rgba;
    if (!ReadBakedSkinInto(folder, name, width, height, rgba)) {
        return std::nullopt;
    }
    return rgba;
}

// On false, `rgba` may be untouched, resized or filled with rejected pixels, so the caller must
// overwrite it.
bool ReadBakedSkinInto(const std::filesystem::path& folder, std::string_view name, int width, int height,
                       std::vector<uint8_t>& rgba) {
    std::ifstream in(FileOf(folder, name), std::ios::binary);
    if (!in || width <= 0 || height <= 0) {
        return false;
    }
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof(header)) ||
        std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.version != kSkinPainterVersion ||
        header.width != static_cast<uint32_t>(width) || header.height != static_cast<uint32_t>(height)) {
        return false;
    }
    // Reuses the caller's allocation when it is large enough; a 4 x 2 skin needs 32 bytes.
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!in.read(reinterpret_cast<char*>(rgba.data()), static_cast<std::streamsize>(rgba.size())) ||
        in.peek() != std::char_traits<char>::eof()) {
        return false;  // cut short, or longer than it says
    }
    return Checksum(rgba) == header.checksum;
}

// `rgba` must hold width * height * 4 bytes, or reads will reject the file. `failure` is set only
// on failure, and then replaces the log line.
bool WriteBakedSkin(const std::filesystem::path& folder, std::string_view name, int width, int height,
                    const std::vector<uint8_t>& rgba, std::string* failure) {
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.version = kSkinPainterVersion;
    header.width = static_cast<uint32_t>(width);
    header.height = static_cast<uint32_t>(height);
    header.checksum = Checksum(rgba);
    std::string content(sizeof(header) + rgba.size(), '\0');
    std::memcpy(content.data(), &header, sizeof(header));
    std::memcpy(content.data() + sizeof(header), rgba.data(), rgba.size());
    // A reader sees the old file or the whole new one; two processes baking the same skin write the same
    // bytes, and a file left broken anyway fails its checks and is painted again.
    std::string error;
    if (!WriteFileAtomically(FileOf(folder, name), content, error)) {
        const std::string message = "planets: cannot bake the skin \"" + std::string(name) + "\" (" + error +
                                    "); it is painted again on the next run";
        if (failure != nullptr) {
            *failure = message;
        } else {
            Log::Warning(message);
        }
        return false;
    }
    return true;
}

}  // namespace wb::planets
