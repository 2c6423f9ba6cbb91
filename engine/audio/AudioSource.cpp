/*
 * Turns play, stop, enable and disable of a component into calls on the audio system, which lists
 * the source while it is enabled.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"

namespace wb {

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || !settings.clip) {
        return;
    }
    AudioSystem::Get().StartVoice(*this);
}

void AudioSource::Stop() {
    if (playing_) {
        // Find, not Get: without an engine there is no voice left to stop.
        if (AudioSystem* system = AudioSystem::Find()) {
            system->StopVoice(*this);
        }
    }
    playing_ = false;
}

void AudioSource::OnEnable() {
    AudioSystem::Get().Register(*this);
    if (settings.playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
    if (AudioSystem* system = AudioSystem::Find()) {
        system->Unregister(*this);
    }
}

}  // namespace wb
