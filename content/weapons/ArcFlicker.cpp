/*
 * Counts down in Update and, when time is up, gives the line renderer a new random path; enabling
 * redraws at once.
 */
#include "content/weapons/ArcFlicker.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"

namespace wb {

void ArcFlicker::OnEnable() {
    untilNext_ = 0.0f;
    Redraw();
}

void ArcFlicker::Update() {
    untilNext_ -= Engine::Get().time.deltaTime;
    if (untilNext_ <= 0.0f) {
        Redraw();
    }
}

void ArcFlicker::Redraw() {
    // Varies the default 0.06 between 0.036 and 0.084 seconds.
    untilNext_ = settings.interval * Random::Range(0.6f, 1.4f);
    auto* line = GetNode().GetComponent<LineRenderer>();
    // A single point would make t divide by zero.
    if (line == nullptr || settings.points < 2) {
        return;
    }
    const Vec3 end = Random::OnUnitSphere() * settings.radius * Random::Range(0.7f, 1.0f);
    std::vector<Vec3> path(static_cast<size_t>(settings.points));
    for (int i = 0; i < settings.points; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(settings.points - 1);
        // The ends stay put; the kinks in between stray most in the middle.
        const float stray = settings.jitter * settings.radius * 4.0f * t * (1.0f - t);
        path[static_cast<size_t>(i)] = end * t + Random::InsideUnitSphere() * stray;
    }
    line->SetPositions(path);
}

}  // namespace wb
