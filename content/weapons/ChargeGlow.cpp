/*
 * Animates a charge effect from elapsed time alone. Awake gathers the child nodes and gives each
 * ring its own material, so it must run before the first Pose. OnEnable restarts the clock, Update
 * advances it, and both end in Pose, which works out scales and tints afresh from time_.
 */
#include "content/weapons/ChargeGlow.h"

#include <cmath>
#include <memory>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb {

void ChargeGlow::Awake() {
    Node& node = GetNode();
    core_.Reset();
    rings_.clear();
    for (int i = 0; i < node.ChildCount(); ++i) {
        Node* child = node.Child(i);
        if (child->name == "Core") {
            core_ = child->Ref();
        } else if (child->name == "Ring") {
            Ring ring{child->Ref()};
            // Each copy fades its own rings: the template's material is shared by every copy.
            if (auto* renderer = child->GetComponent<MeshRenderer>();
                renderer != nullptr && renderer->settings.material) {
                renderer->settings.material = std::make_shared<Material>(*renderer->settings.material);
                // Kept as the base that Pose multiplies, so fading never compounds from frame to
                // frame.
                ring.tint = renderer->settings.material->GetColor("_TintColor");
            }
            rings_.push_back(ring);
        }
    }
}

void ChargeGlow::OnEnable() {
    time_ = 0.0f;
    Pose();
}

void ChargeGlow::Update() {
    time_ += Engine::Get().time.deltaTime;
    Pose();
}

void ChargeGlow::Pose() {
    // A zero or negative duration counts as fully charged, which also avoids the division.
    const float charged = settings.seconds > 0.0f ? std::min(time_ / settings.seconds, 1.0f) : 1.0f;
    if (Node* core = core_.Get()) {
        // Eases in: a spark at first, full just before the beam.
        core->localScale = Vec3(settings.coreSize * (0.15f + 0.85f * charged * charged));
    }
    const float count = static_cast<float>(rings_.size());
    for (size_t i = 0; i < rings_.size(); ++i) {
        // Rings start evenly spread over a lap: with three, their offsets are 0, 1/3 and 2/3.
        const float lap = time_ / std::max(settings.ringSeconds, 0.01f) + static_cast<float>(i) / count;
        const float phase = lap - std::floor(lap);
        Node* node = rings_[i].node.Get();
        if (node == nullptr) {
            continue;
        }
        node->localScale = Vec3(settings.ringRadius * (1.0f - phase) + settings.coreSize * 0.3f);
        if (auto* renderer = node->GetComponent<MeshRenderer>();
            renderer != nullptr && renderer->settings.material) {
            // Faint far out, bright as it closes, gone as it lands on the core.
            const float fade = phase * std::min(1.0f, (1.0f - phase) * 6.0f) * (0.4f + 0.6f * charged);
            renderer->settings.material->SetColor("_TintColor", rings_[i].tint * fade);
        }
    }
}

}  // namespace wb
