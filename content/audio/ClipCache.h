#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace wb::sound {

/// Raise whenever the synthesis of any sound changes: baked files of another version are made anew.
inline constexpr uint32_t kSynthesisVersion = 1;

/// The folder of baked sounds: "cache/audio" in the persistent data folder.
std::filesystem::path ClipCacheFolder();

/// The samples baked under `name` (interleaved, `channels` per frame, at `sampleRate`), or nothing when
/// there is no such file or it is of another version, format or length, fails its checksum, or holds a
/// value a sound cannot have (not finite, or beyond full scale).
std::optional<std::vector<float>> ReadBakedClip(const std::filesystem::path& folder, std::string_view name,
                                                int sampleRate, int channels);
/// Bakes the samples under `name` (a reader sees the old file or the whole new one); false (logged) when
/// the folder cannot be written.
bool WriteBakedClip(const std::filesystem::path& folder, std::string_view name, int sampleRate, int channels,
                    const std::vector<float>& samples);

/// The baked samples of `name` when a sound baked earlier is there; otherwise made by `make` and baked
/// for the next run.
std::vector<float> BakedOrMade(std::string_view name, int sampleRate, int channels,
                               std::vector<float> (*make)());

}  // namespace wb::sound
