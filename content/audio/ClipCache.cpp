/*
 * Keeps made audio clips on disk as raw float samples, so that a later run can load them and skip
 * making them. BakedOrMade ties it together: it tries the file first, and if the reader refuses it
 * for any reason, calls the maker and writes the result back. Reader and writer share the header
 * layout, the checksum and the version, so a change to one side must be matched on the other. A
 * failed write costs only a warning, as the caller still gets the samples.
 */
#include "content/audio/ClipCache.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/DataFolder.h"

namespace wb::sound {
namespace {

// Eight characters with no terminating zero, so it is compared and copied by size and not as a
// string.
constexpr char kMagic[8] = {'W', 'B', 'S', 'O', 'U', 'N', 'D', '1'};

// Written and read as raw bytes, so the order and width of the fields are the file format. They
// add up to 8 + 4 * 4 + 2 * 8 = 40 bytes without padding, which the assertion below holds to.
struct Header {
    char magic[8];
    uint32_t version;
    uint32_t sampleRate;
    uint32_t channels;
    uint32_t reserved;
    uint64_t frames;
    uint64_t checksum;
};
static_assert(sizeof(Header) == 40);

/// FNV-1a over the samples' 32-bit words in four interleaved lanes, so the multiplies do not wait on each
/// other; the lanes are folded together at the end.
uint64_t Checksum(const std::vector<float>& samples) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    uint64_t lanes[4] = {0xCBF29CE484222325ull, 0x84222325CBF29CE4ull, 0x9CE484222325CBF2ull,
                         0x2325CBF29CE48422ull};
    for (size_t i = 0; i < samples.size(); ++i) {
        uint32_t word = 0;
        std::memcpy(&word, &samples[i], sizeof(word));
        // Sample 5 goes to lane 1, as do samples 1 and 9; within a lane the order still counts.
        uint64_t& lane = lanes[i % 4];
        lane = (lane ^ word) * kPrime;
    }
    uint64_t h = lanes[0];
    for (int k = 1; k < 4; ++k) {
        h = (h ^ lanes[k]) * kPrime;
    }
    return h ^ samples.size();
}

std::filesystem::path FileOf(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".pcm");
}

}  // namespace

std::filesystem::path ClipCacheFolder() {
    return PersistentDataFolder() / "cache" / "audio";
}

std::optional<std::vector<float>> ReadBakedClip(const std::filesystem::path& folder, std::string_view name,
                                                int sampleRate, int channels) {
    std::ifstream in(FileOf(folder, name), std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Header header{};
    // All of this is checked before the buffer is sized from the header. The limit is 600 seconds:
    // at 48,000 Hz, 28,800,000 frames. Another kSynthesisVersion is refused too, so changing it
    // has every clip made again.
    if (!in.read(reinterpret_cast<char*>(&header), sizeof(header)) ||
        std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.version != kSynthesisVersion ||
        header.sampleRate != static_cast<uint32_t>(sampleRate) ||
        header.channels != static_cast<uint32_t>(channels) || header.frames == 0 ||
        header.frames > 600ull * static_cast<uint64_t>(sampleRate)) {
        return std::nullopt;
    }
    std::vector<float> samples(static_cast<size_t>(header.frames) * static_cast<size_t>(channels));
    const auto bytes = static_cast<std::streamsize>(samples.size() * sizeof(float));
    if (!in.read(reinterpret_cast<char*>(samples.data()), bytes) ||
        in.peek() != std::char_traits<char>::eof()) {
        return std::nullopt;  // cut short, or longer than it says
    }
    if (Checksum(samples) != header.checksum) {
        return std::nullopt;
    }
    // A matching checksum only shows that the file holds what was written; the samples themselves
    // could still be NaN or outside -1 to 1.
    for (float s : samples) {
        if (!std::isfinite(s) || std::abs(s) > 1.0f) {
            return std::nullopt;
        }
    }
    return samples;
}

bool WriteBakedClip(const std::filesystem::path& folder, std::string_view name, int sampleRate, int channels,
                    const std::vector<float>& samples) {
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.version = kSynthesisVersion;
    header.sampleRate = static_cast<uint32_t>(sampleRate);
    header.channels = static_cast<uint32_t>(channels);
    // Samples are interleaved by channel: 96,000 of them in 2 channels are 48,000 frames. Channels
    // must not be 0 and must divide the count, or the file would be longer than its header says
    // and be refused on reading.
    header.frames = samples.size() / static_cast<size_t>(channels);
    header.checksum = Checksum(samples);
    std::string content(sizeof(header) + samples.size() * sizeof(float), '\0');
    std::memcpy(content.data(), &header, sizeof(header));
    std::memcpy(content.data() + sizeof(header), samples.data(), samples.size() * sizeof(float));
    // A temporary file renamed into place, so a reader never sees half a file; not flushed to the disk,
    // as a file lost in a crash is only made again (and one left broken fails its checksum).
    const std::filesystem::path file = FileOf(folder, name);
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool written = false;
    if (!error) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        written = static_cast<bool>(out.write(content.data(), static_cast<std::streamsize>(content.size())));
        // Closing flushes what the stream still buffers, so a full disk may only show here; hence
        // the second check before the rename.
        out.close();
        written = written && !out.fail();
    }
    if (written) {
        std::filesystem::rename(temporary, file, error);
    }
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        Log::Warning("audio: cannot bake \"" + std::string(name) + "\" into " + folder.string() +
                     "; it is made again on the next run");
        return false;
    }
    return true;
}

std::vector<float> BakedOrMade(std::string_view name, int sampleRate, int channels,
                               std::vector<float> (*make)()) {
    const std::filesystem::path folder = ClipCacheFolder();
    if (auto baked = ReadBakedClip(folder, name, sampleRate, channels)) {
        return std::move(*baked);
    }
    std::vector<float> samples = make();
    // The result is ignored on purpose: the samples are good whether or not they could be stored.
    WriteBakedClip(folder, name, sampleRate, channels, samples);
    return samples;
}

}  // namespace wb::sound
