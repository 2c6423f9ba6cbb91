/*
 * Sways the models under each body segment along a travelling sine wave, computed from the clock
 * with no state of its own.
 */
#include "content/weapons/SerpentWave.h"

#include <cmath>
#include <numbers>

#include "engine/time/Time.h"

namespace wb {

void SerpentWave::Update() {
    Node* body = settings.body.Get();
    // Two segments are the least that keep count - 1 from being zero below.
    if (body == nullptr || body->ChildCount() < 2 || settings.wavelength <= 0.0f) {
        return;
    }
    constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
    const float phase = static_cast<float>(Time().time) * settings.frequency;
    const int count = body->ChildCount();
    for (int k = 0; k < count; ++k) {
        const float along = static_cast<float>(k) / static_cast<float>(count - 1);
        // Still at the neck, where the heads aim, swelling along the body.
        const float reach =
            settings.amplitude * std::sin(std::numbers::pi_v<float> * 0.5f * std::min(along * 2.0f, 1.0f));
        // Subtracting k sends crests toward higher indices, at 0.6 * 12 = 7.2 segments per second
        // by default.
        const float x = reach * std::sin(kTau * (phase - static_cast<float>(k) / settings.wavelength));
        const Node& segment = *body->Child(k);
        for (int i = 0; i < segment.ChildCount(); ++i) {
            // Overwrites x outright, so an authored sideways offset is lost.
            segment.Child(i)->localPosition.x = x;
        }
    }
}

}  // namespace wb
