/*
 * Runs two tweens on one node, one for its scale and one for its material's tint. Awake must come
 * before the first OnEnable, since the fade is worked out from the tint stored there.
 */
#include "content/weapons/GrowAndFade.h"

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace wb {

void GrowAndFade::Awake() {
    // Each copy fades on its own: the template's material is shared by every copy.
    if (auto* renderer = GetNode().GetComponent<MeshRenderer>();
        renderer != nullptr && renderer->settings.material) {
        renderer->settings.material = std::make_shared<Material>(*renderer->settings.material);
        tint_ = renderer->settings.material->GetColor("_TintColor");
    }
}

void GrowAndFade::OnEnable() {
    Node& node = GetNode();
    // Tweens left from an earlier run would fight the new ones.
    tween::Kill(node);
    node.localScale = Vec3(settings.startScale);
    SetFade(settings.delay > 0.0f ? 0.0f : 1.0f);
    tween::Scale(node, settings.endScale, settings.seconds).SetEase(settings.ease).SetDelay(settings.delay);
    tween::Float(
        1.0f, 0.0f, settings.seconds, [this](float f) { SetFade(f); }, &node)
        .SetEase(Ease::InQuad)
        .SetDelay(settings.delay);
}

void GrowAndFade::OnDisable() {
    tween::Kill(GetNode());
}

// Scales the stored tint, not the current one, so repeated calls don't compound. Halfway through,
// InQuad gives f = 0.75.
void GrowAndFade::SetFade(float f) {
    if (auto* renderer = GetNode().GetComponent<MeshRenderer>();
        renderer != nullptr && renderer->settings.material) {
        renderer->settings.material->SetColor("_TintColor", tint_ * f);
    }
}

}  // namespace wb
