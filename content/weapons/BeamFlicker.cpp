#include "content/weapons/BeamFlicker.h"

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"

namespace wb {

void BeamFlicker::OnEnable() {
    untilNext_ = 0.0f;
    Flicker();
}

void BeamFlicker::Update() {
    untilNext_ -= Engine::Get().time.deltaTime;
    if (untilNext_ <= 0.0f) {
        Flicker();
    }
}

void BeamFlicker::Flicker() {
    untilNext_ = settings.interval;
    // One swing shared by the lines, so the core and its glow breathe together, with a little of their own.
    const float common = Random::Range(-settings.amount, settings.amount);
    for (LineRenderer* line : GetNode().GetComponentsInChildren<LineRenderer>()) {
        line->settings.widthMultiplier =
            1.0f + common * 0.7f + Random::Range(-settings.amount, settings.amount) * 0.3f;
    }
}

}  // namespace wb
