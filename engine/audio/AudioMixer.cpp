/*
 * Keeps a tree of volume groups under "Master" and lets named parameters set their decibels.
 * Adding a group or setting a parameter recomputes every group's gain as its own times its
 * parent's, ready for readers to load atomically.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

#include "engine/core/Assert.h"

namespace wb {

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    groups_.emplace_back();
    groups_.back().name_ = "Master";
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::make_shared<AudioMixer>(std::move(name));
}

AudioMixerGroup* AudioMixer::Find(std::string_view name) {
    for (auto& g : groups_) {
        if (g.name_ == name) {
            return &g;
        }
    }
    return nullptr;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::string_view parent) {
    AudioMixerGroup* p = Find(parent);
    Expect(p != nullptr, "AudioMixer::AddGroup: no parent group of that name");
    // Parents, parameters and returned handles hold addresses of groups, so groups_ must never
    // move its elements as it grows.
    groups_.emplace_back();
    AudioMixerGroup& g = groups_.back();
    g.name_ = std::move(name);
    g.parent_ = p;
    UpdateGains();
    // The handle points at the group but shares ownership of the mixer, keeping the whole tree
    // alive. This needs a mixer held by a shared_ptr, as Create makes it.
    return std::shared_ptr<AudioMixerGroup>(shared_from_this(), &g);
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) {
    AudioMixerGroup* g = Find(name);
    return g == nullptr ? nullptr : std::shared_ptr<AudioMixerGroup>(shared_from_this(), g);
}

void AudioMixer::ExposeVolume(std::string parameter, std::string_view group) {
    AudioMixerGroup* g = Find(group);
    Expect(g != nullptr, "AudioMixer::ExposeVolume: no group of that name");
    // Exposing a name again redirects it to the new group.
    parameters_[std::move(parameter)] = g;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) {
        return false;
    }
    it->second->volumeDb_ = decibels;
    UpdateGains();
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    auto it = parameters_.find(parameter);
    if (it == parameters_.end()) {
        // An unknown parameter leaves the caller's value untouched.
        return false;
    }
    decibels = it->second->volumeDb_;
    return true;
}

float AudioMixer::DbToGain(float decibels) {
    // The floor gives true silence instead of a tiny remaining gain. Above it, -20 dB gives 0.1.
    if (decibels <= kSilentDb) {
        return 0.0f;
    }
    if (decibels == 0.0f) {
        return 1.0f;  // exactly unity
    }
    return std::pow(10.0f, decibels / 20.0f);
}

void AudioMixer::UpdateGains() {
    // Parents come before their children in groups_, so one pass suffices.
    for (auto& g : groups_) {
        const float own = DbToGain(g.volumeDb_);
        const float parent = g.parent_ != nullptr ? g.parent_->Gain() : 1.0f;
        // A group at -20 dB under a parent at -20 dB gets 0.1 * 0.1 = 0.01. Relaxed order protects
        // each value alone, so a concurrent reader may briefly see new gains beside old ones.
        g.gain_.store(own * parent, std::memory_order_relaxed);
    }
}

}  // namespace wb
