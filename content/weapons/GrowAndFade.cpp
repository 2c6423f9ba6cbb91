#include "content/weapons/GrowAndFade.h"

#include <memory>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace wb {

void GrowAndFade::Awake() {
    // Each copy fades on its own: the template's material is shared by every copy.
    if (auto* renderer = GetNode().GetComponent<MeshRenderer>(); renderer != nullptr && renderer->material) {
        renderer->material = std::make_shared<Material>(*renderer->material);
        tint_ = renderer->material->GetColor("_TintColor");
    }
}

void GrowAndFade::OnEnable() {
    Node& node = GetNode();
    tween::Kill(node);
    node.localScale = Vec3(startScale);
    SetFade(delay > 0.0f ? 0.0f : 1.0f);
    tween::Scale(node, endScale, seconds).SetEase(ease).SetDelay(delay);
    tween::Float(
        1.0f, 0.0f, seconds, [this](float f) { SetFade(f); }, &node)
        .SetEase(Ease::InQuad)
        .SetDelay(delay);
}

void GrowAndFade::OnDisable() {
    tween::Kill(GetNode());
}

void GrowAndFade::SetFade(float f) {
    if (auto* renderer = GetNode().GetComponent<MeshRenderer>(); renderer != nullptr && renderer->material) {
        renderer->material->SetColor("_TintColor", tint_ * f);
    }
}

}  // namespace wb
