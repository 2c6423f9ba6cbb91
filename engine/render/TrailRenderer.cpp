#include "engine/render/TrailRenderer.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

void TrailRenderer::Sample(double now) {
    while (!points_.empty() && now - points_.front().born > static_cast<double>(settings.time)) {
        points_.pop_front();
    }
    if (!settings.emitting) {
        return;
    }
    const Vec3 here = GetNode().Position();
    // Measured from the last point added, so a node that stands still lets its trail run out.
    if (!hasLast_ || glm::length(here - last_) >= settings.minVertexDistance) {
        points_.push_back(Point{here, now});
        last_ = here;
        hasLast_ = true;
    }
}

void TrailRenderer::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().trailRenderers, this);
}
void TrailRenderer::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().trailRenderers, this);
}

}  // namespace wb
