#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SpscQueue.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Singleton.h"

namespace wb {

class AudioSource;
struct TimeState;

/// The voices that are playing and the code that mixes them. The game thread sends commands; the
/// mixing thread (the SDL audio callback, or the caller of a null device's render) owns the voices.
/// Neither side ever waits for the other: commands and notices go through lock-free queues, and clips
/// and groups the mixer let go of travel back so they are freed on the game thread.
class VoiceMixer {
  public:
    static constexpr int kMaxVoices = 128;

    struct Command {
        enum class Type : uint8_t { None, Play, Stop, Set } type = Type::None;
        uint32_t voice = 0;
        uint64_t serial = 0;
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioMixerGroup> group;
        float volume = 1.0f;
        bool loop = false;
    };
    struct Notice {
        bool finished = false;  // the voice of (voice, serial) ran out
        uint32_t voice = 0;
        uint64_t serial = 0;
        std::shared_ptr<const AudioClip> clip;  // released here, on the game thread
        std::shared_ptr<AudioMixerGroup> group;
    };

    explicit VoiceMixer(int sampleRate) : sampleRate_(sampleRate) {}
    /// Game thread. False when the queue is full (the command is dropped).
    bool Send(Command command) { return commands_.Push(std::move(command)); }
    /// Game thread.
    bool Receive(Notice& notice) { return notices_.Pop(notice); }
    /// Mixing thread: applies pending commands, then writes `frames` stereo frames into `out`
    /// (interleaved, overwritten, not clipped).
    void Mix(float* out, int frames);
    int ActiveVoices() const { return activeCount_; }

  private:
    struct Voice {
        uint32_t id = 0;
        uint64_t serial = 0;
        std::shared_ptr<const AudioClip> clip;
        std::shared_ptr<AudioMixerGroup> group;
        double position = 0.0;  // in clip frames
        double step = 1.0;      // clip frames per output frame
        float volume = 1.0f;
        bool loop = false;
        bool active = false;
    };
    void Apply(Command& c);
    void Release(Voice& v, bool finished);
    void MixVoice(Voice& v, float* out, int frames);

    int sampleRate_;
    Voice voices_[kMaxVoices];
    int activeCount_ = 0;
    SpscQueue<Command, 1024> commands_;
    SpscQueue<Notice, 2048> notices_;
};

/// Audio for the running engine: the output device, the mixer of every playing AudioSource, and the
/// engine's mixer asset registry. With a window it opens the SDL audio device and mixes in its
/// callback; headless (or when no device opens) it uses a null device that mixes nothing by itself
/// unless asked to follow the frames (on the unscaled clock of `time`), and renders mixed samples on
/// request. The engine makes one: AudioSystem::Get() is it, Find() is nullptr without an engine.
class AudioSystem final : public EngineSystem, public Singleton<AudioSystem> {
  public:
    static constexpr int kSampleRate = 48000;
    static constexpr int kChannels = 2;

    AudioSystem(const TimeState& time, bool openDevice);
    ~AudioSystem() override;

    bool UsingNullDevice() const { return device_ == 0; }
    /// Null device: whether each frame consumes its real time of audio (as a device would), so that
    /// sounds end on their own. Off, only RenderOffline advances playback.
    bool followFrames = true;

    /// Null device only: mixes the next `out.size() / 2` stereo frames into `out`, as the device would
    /// have played them.
    void RenderOffline(std::span<float> out);

    /// Game thread, for AudioSource.
    uint64_t StartVoice(AudioSource& source);
    void StopVoice(AudioSource& source);
    void Register(AudioSource& source);
    void Unregister(AudioSource& source);

    void Poll() override;

  private:
    static void Callback(void* self, uint8_t* stream, int bytes);
    void DrainNotices();

    const TimeState& time_;
    VoiceMixer mixer_{kSampleRate};
    uint32_t device_ = 0;
    uint32_t nextVoice_ = 1;
    uint64_t nextSerial_ = 1;
    double pendingFrames_ = 0.0;
    std::vector<float> scratch_;
    std::vector<AudioSource*> sources_;
};

}  // namespace wb
