/*
 * Plays sounds by passing work between a game side and a mixing side. Requests from sources become
 * queued commands; Mix, run by the SDL callback or, on a null device, by Poll and RenderOffline,
 * applies them and sums the active voices into the output. Voices that end come back as notices,
 * from which DrainNotices clears the playing flags of sources. The mixing side touches voices but
 * no sources, and the game side the reverse, so the two meet in the queues.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/time/Time.h"

namespace wb {

// --- VoiceMixer (mixing thread) ---

void VoiceMixer::Release(Voice& v, bool finished) {
    // `finished` is true only when the clip ran out. A restart or a stop passes false, so
    // DrainNotices frees the references but leaves the source's playing flag alone.
    Notice n;
    n.finished = finished;
    n.voice = v.id;
    n.serial = v.serial;
    n.clip = std::move(v.clip);
    n.group = std::move(v.group);
    if (!notices_.Push(std::move(n))) {
        // The game thread is far behind; freeing here is the lesser evil than leaking.
    }
    v.clip.reset();
    v.group.reset();
    if (v.active) {
        v.active = false;
        --activeCount_;
    }
}

// Looks for the active voice with the command's id and, on the way, the first idle slot. The
// search may stop before it meets an idle slot, which is fine because a found voice is reused in
// place.
void VoiceMixer::Apply(Command& c) {
    Voice* voice = nullptr;
    Voice* free = nullptr;
    for (Voice& v : voices_) {
        if (v.active && v.id == c.voice) {
            voice = &v;
            break;
        }
        if (!v.active && free == nullptr) {
            free = &v;
        }
    }
    switch (c.type) {
        case Command::Type::Play: {
            // Release must run before the fields are overwritten: it moves the old clip into a
            // notice, and its decrement balances the ++activeCount_ below.
            if (voice != nullptr) {
                Release(*voice, false);  // a restart: the old sound ends silently
            } else {
                voice = free;
            }
            // With all slots taken, or no samples to play, the sound is reported as finished at
            // once, so the source does not stay marked as playing. Empty clips must not get past
            // this point: MixVoice relies on a length above zero.
            if (voice == nullptr || !c.clip || c.clip->Frames() == 0) {
                Notice n{true, c.voice, c.serial, std::move(c.clip), std::move(c.group)};
                notices_.Push(std::move(n));
                return;
            }
            voice->id = c.voice;
            voice->serial = c.serial;
            // A 24000 Hz clip on a 48000 Hz output gives 0.5, so each clip frame covers two output
            // frames.
            voice->step = static_cast<double>(c.clip->SampleRate()) / sampleRate_;
            voice->clip = std::move(c.clip);
            voice->group = std::move(c.group);
            voice->position = 0.0;
            voice->volume = c.volume;
            voice->loop = c.loop;
            voice->active = true;
            ++activeCount_;
            break;
        }
        case Command::Type::Stop:
            // The voice may have run out before the command arrived; then there is nothing to do.
            if (voice != nullptr) {
                Release(*voice, false);
            }
            break;
        case Command::Type::Set:
            if (voice != nullptr) {
                voice->volume = c.volume;
                voice->loop = c.loop;
            }
            break;
        case Command::Type::None:
            break;
    }
}

// Adds the voice to `out`, which must already hold zeros or other voices. The gain is read once
// per call, so a change of volume or group gain is heard from the next block on.
void VoiceMixer::MixVoice(Voice& v, float* out, int frames) {
    const float gain = v.volume * (v.group ? v.group->Gain() : 1.0f);
    const AudioClip& clip = *v.clip;
    const float* s = clip.Samples().data();
    const int64_t length = clip.Frames();
    const bool stereo = clip.Channels() == 2;
    int i = 0;
    if (v.step == 1.0) {
        // Same rate as the device: sample for sample, no interpolation.
        auto pos = static_cast<int64_t>(v.position);
        while (i < frames) {
            // Copies up to the end of the block or of the clip, whichever is nearer. With 512
            // frames wanted at position 700 of a 1000-frame clip the first run is 300; a looping
            // voice then takes 212 from the start.
            const int64_t run = std::min<int64_t>(frames - i, length - pos);
            // A silent voice skips only the adding. Its position still advances, so it ends on
            // time and is in the right place when the volume returns.
            if (gain != 0.0f) {
                float* o = out + 2 * i;
                if (stereo) {
                    const float* in = s + 2 * pos;
                    for (int64_t k = 0; k < 2 * run; ++k) {
                        o[k] += in[k] * gain;
                    }
                } else {
                    const float* in = s + pos;
                    for (int64_t k = 0; k < run; ++k) {
                        const float x = in[k] * gain;
                        o[2 * k] += x;
                        o[2 * k + 1] += x;
                    }
                }
            }
            i += static_cast<int>(run);
            pos += run;
            if (pos >= length) {
                if (!v.loop) {
                    Release(v, true);
                    // Return at once: the clip has moved into the notice and the game thread may
                    // already be freeing it, so `s` and `clip` must not be used again.
                    return;
                }
                pos = 0;
            }
        }
        v.position = static_cast<double>(pos);
        return;
    }
    double pos = v.position;
    const double step = v.step;
    const double lastInner = static_cast<double>(length - 1);  // below it both neighbours exist
    while (i < frames) {
        // A run of frames whose neighbours are both inside the clip, without per-sample checks.
        int run = 0;
        if (pos < lastInner) {
            // One frame short of the edge, so rounding in the running position never reads past the end.
            const double safe = std::ceil((lastInner - pos) / step) - 1.0;
            // For 10 frames, step 0.5 and position 7, lastInner is 9 and the run is ceil(4) - 1 =
            // 3 frames, at 7, 7.5 and 8. The frames from 8.5 on take the checked path below.
            run = static_cast<int>(std::clamp<double>(safe, 0.0, frames - i));
        }
        if (stereo) {
            for (int k = 0; k < run; ++k, pos += step) {
                const auto i0 = static_cast<int64_t>(pos);
                const auto frac = static_cast<float>(pos - static_cast<double>(i0));
                const float* a = s + 2 * i0;
                out[2 * (i + k)] += (a[0] + (a[2] - a[0]) * frac) * gain;
                out[2 * (i + k) + 1] += (a[1] + (a[3] - a[1]) * frac) * gain;
            }
        } else {
            for (int k = 0; k < run; ++k, pos += step) {
                const auto i0 = static_cast<int64_t>(pos);
                const auto frac = static_cast<float>(pos - static_cast<double>(i0));
                const float x = (s[i0] + (s[i0 + 1] - s[i0]) * frac) * gain;
                out[2 * (i + k)] += x;
                out[2 * (i + k) + 1] += x;
            }
        }
        i += run;
        if (i >= frames) {
            break;
        }
        // The last sample: its right neighbour is the first one when looping, else itself.
        const auto i0 = static_cast<int64_t>(pos);
        const auto frac = static_cast<float>(pos - static_cast<double>(i0));
        const int64_t i1 = i0 + 1 < length ? i0 + 1 : (v.loop ? 0 : i0);
        if (stereo) {
            out[2 * i] += (s[2 * i0] + (s[2 * i1] - s[2 * i0]) * frac) * gain;
            out[2 * i + 1] += (s[2 * i0 + 1] + (s[2 * i1 + 1] - s[2 * i0 + 1]) * frac) * gain;
        } else {
            const float x = (s[i0] + (s[i1] - s[i0]) * frac) * gain;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        }
        ++i;
        pos += step;
        if (pos >= static_cast<double>(length)) {
            if (!v.loop) {
                Release(v, true);
                return;
            }
            // Subtracting the length keeps the fraction, so the loop stays in time: in a 10-frame
            // clip 10.4 wraps to 0.4, not to 0.
            pos -= static_cast<double>(length);
        }
    }
    v.position = pos;
}

void VoiceMixer::Mix(float* out, int frames) {
    Command c;
    // Commands take effect between blocks, never inside one, in the order they were sent.
    while (commands_.Pop(c)) {
        Apply(c);
    }
    // MixVoice only adds, so the buffer has to start from zero; with no active voice this is the
    // whole output.
    std::fill(out, out + 2 * frames, 0.0f);
    if (activeCount_ == 0) {
        return;
    }
    for (Voice& v : voices_) {
        if (v.active) {
            MixVoice(v, out, frames);
        }
    }
}

// --- AudioSystem (game thread) ---

AudioSystem::AudioSystem(const TimeState& time, bool openDevice) : time_(time) {
    // Each early return leaves device_ at 0, which is what marks the null device.
    if (!openDevice) {
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no audio subsystem (") + SDL_GetError() + "); playing silently");
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;
    want.callback = &AudioSystem::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);  // SDL converts to the device's format
    if (device_ == 0) {
        Log::Warning(std::string("audio: cannot open an output device (") + SDL_GetError() +
                     "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens a device paused; from here on the callback may run on its own thread, so this
    // comes last.
    SDL_PauseAudioDevice(device_, 0);
}

AudioSystem::~AudioSystem() {
    // No notice will be read after this, so the flags are cleared here.
    for (AudioSource* s : sources_) {
        s->playing_ = false;
    }
    if (device_ != 0) {
        // The device must be closed before the members are destroyed, because the callback uses
        // mixer_.
        SDL_CloseAudioDevice(device_);  // waits for a callback in progress to return
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioSystem::Callback(void* self, uint8_t* stream, int bytes) {
    auto* system = static_cast<AudioSystem*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    // One stereo frame is 8 bytes, so a 4096-byte stream holds 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    system->mixer_.Mix(out, frames);
    for (int i = 0; i < frames * kChannels; ++i) {
        // Summed voices can exceed full scale: two samples of 0.8 add up to 1.6 and are cut to 1.
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

void AudioSystem::RenderOffline(std::span<float> out) {
    // With a real device the callback is already the one consumer of the commands and the owner of
    // the voices, so mixing here would race with it; `out` is left untouched.
    if (!UsingNullDevice()) {
        return;
    }
    mixer_.Mix(out.data(), static_cast<int>(out.size() / kChannels));
    DrainNotices();
}

uint64_t AudioSystem::StartVoice(AudioSource& source) {
    // The id is given on the first play and kept, so a later play finds and restarts the same
    // voice. 0 means not yet played.
    if (source.voice_ == 0) {
        source.voice_ = nextVoice_++;
    }
    // A new serial for each play tells late notices apart: if play 7 runs out just as the source
    // restarts as play 8, the notice for 7 no longer matches and the flag stays set.
    source.serial_ = nextSerial_++;
    source.playing_ = true;
    // Poll compares the settings with these copies to see what the mixer does not know yet.
    source.sentVolume_ = source.settings.volume;
    source.sentLoop_ = source.settings.loop;
    VoiceMixer::Command c;
    c.type = VoiceMixer::Command::Type::Play;
    c.voice = source.voice_;
    c.serial = source.serial_;
    c.clip = source.settings.clip;
    c.group = source.settings.outputAudioMixerGroup;
    c.volume = source.settings.volume;
    c.loop = source.settings.loop;
    if (!mixer_.Send(std::move(c))) {
        // The mixer never saw this play, so no notice would come to clear the flag.
        source.playing_ = false;
        Log::Warning("audio: too many sound commands in one frame; \"" + source.GetNode().name +
                     "\" stays silent");
    }
    return source.serial_;
}

void AudioSystem::StopVoice(AudioSource& source) {
    VoiceMixer::Command c;
    c.type = VoiceMixer::Command::Type::Stop;
    c.voice = source.voice_;
    mixer_.Send(std::move(c));
}

void AudioSystem::Register(AudioSource& source) {
    // Registering twice keeps a single entry.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void AudioSystem::Unregister(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioSystem::DrainNotices() {
    VoiceMixer::Notice n;
    while (mixer_.Receive(n)) {
        if (n.finished) {
            for (AudioSource* s : sources_) {
                if (s->voice_ == n.voice && s->serial_ == n.serial) {
                    s->playing_ = false;
                }
            }
        }
        n = VoiceMixer::Notice{};  // the clip and group are let go here, on the game thread
    }
}

void AudioSystem::Poll() {
    for (AudioSource* s : sources_) {
        // A source that is not playing needs no update, since its next Play sends the current
        // settings.
        if (s->playing_ && (s->settings.volume != s->sentVolume_ || s->settings.loop != s->sentLoop_)) {
            s->sentVolume_ = s->settings.volume;
            s->sentLoop_ = s->settings.loop;
            VoiceMixer::Command c;
            c.type = VoiceMixer::Command::Type::Set;
            c.voice = s->voice_;
            c.volume = s->settings.volume;
            c.loop = s->settings.loop;
            mixer_.Send(std::move(c));
        }
    }
    if (UsingNullDevice() && followFrames) {
        // Whole frames are mixed and the fraction is carried over: 0.0167 s is 801.6 frames, so
        // 801 are mixed now and 0.6 waits for the next poll.
        pendingFrames_ += static_cast<double>(time_.unscaledDeltaTime) * kSampleRate;
        const auto frames = static_cast<int>(pendingFrames_);
        pendingFrames_ -= frames;
        if (frames > 0) {
            scratch_.resize(static_cast<size_t>(frames) * kChannels);
            // The samples are discarded; mixing serves to move the voices on and let them end.
            mixer_.Mix(scratch_.data(), frames);
        }
    }
    // Draining comes after the null device's mix, so sounds that ended in it are marked as stopped
    // in the same poll.
    DrainNotices();
}

}  // namespace wb
