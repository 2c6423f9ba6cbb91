/*
 * Joins the scene's components to the brush code. Enabled texture components keep themselves in
 * one process-wide list, and a stroke asks ActiveTargets for a fresh snapshot of it, then passes
 * that and its settings to a short-lived brush. The brush components themselves hold only
 * settings.
 */
#include "packages/paint/PaintComponents.h"

#include <algorithm>

namespace wb {
namespace {

// Main thread only, like every component lifecycle call.
std::vector<PaintableTextureComponent*>& Registry() {
    static std::vector<PaintableTextureComponent*> registry;
    return registry;
}

}  // namespace

PaintableTextureComponent::PaintableTextureComponent(const PaintableTextureComponent& other)
    : Cloneable(other) {
    // registered_ keeps its default false, so the copy joins the list only through its own
    // OnEnable. Copying the texture takes its painted rows along, which lets Clear undo the paint
    // in the copy.
    if (other.texture) {
        texture = std::make_shared<PaintableTexture>(*other.texture);
        texture->Clear();
    }
}

PaintableTextureComponent::~PaintableTextureComponent() {
    OnDisable();
}

void PaintableTextureComponent::OnEnable() {
    // Without the flag a second OnEnable would list the component twice, and a stroke would get
    // its texture twice.
    if (!registered_) {
        Registry().push_back(this);
        registered_ = true;
    }
}

void PaintableTextureComponent::OnDisable() {
    if (registered_) {
        auto& r = Registry();
        r.erase(std::remove(r.begin(), r.end(), this), r.end());
        registered_ = false;
    }
}

void PaintableTextureComponent::Clear() {
    if (texture) {
        texture->Clear();
    }
}

std::vector<PaintTarget> PaintableTextureComponent::ActiveTargets() {
    std::vector<PaintTarget> targets;
    for (PaintableTextureComponent* c : Registry()) {
        if (c->texture) {
            // The pointer is raw: it holds only while the texture lives, so use the list at once.
            targets.push_back({c->texture.get(), c->GetNode().LocalToWorld()});
        }
    }
    return targets;
}

int SphereBrushComponent::HandleHitPoint(bool /*preview*/, int /*priority*/, float /*pressure*/, int /*seed*/,
                                         Vec3 position, Quat rotation) {
    return Paint(position, rotation);
}

int SphereBrushComponent::Paint(Vec3 position, Quat rotation) {
    const std::vector<PaintTarget> targets = PaintableTextureComponent::ActiveTargets();
    return SphereBrush{settings}.Paint(targets, position, rotation);
}

int DecalBrushComponent::HandleHitPoint(bool /*preview*/, int /*priority*/, float /*pressure*/, int /*seed*/,
                                        Vec3 position, Quat rotation) {
    return Paint(position, rotation);
}

int DecalBrushComponent::Paint(Vec3 position, Quat rotation) {
    const std::vector<PaintTarget> targets = PaintableTextureComponent::ActiveTargets();
    return DecalBrush{settings, settings.shape}.Paint(targets, position, rotation);
}

}  // namespace wb
