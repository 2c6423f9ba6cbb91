/*
 * Gives checked access to a polyline's points and supplies them in world space. The line is
 * registered with the render world while enabled.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Assert.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

void LineRenderer::SetPosition(int index, Vec3 position) {
    // Setting a point never grows the line, so the count must be set first.
    Expect(index >= 0 && index < PositionCount(),
           "LineRenderer::SetPosition: index outside the position count");
    settings.positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
    Expect(index >= 0 && index < PositionCount(),
           "LineRenderer::GetPosition: index outside the position count");
    return settings.positions[static_cast<size_t>(index)];
}

std::vector<Vec3> LineRenderer::WorldPositions() const {
    if (settings.useWorldSpace) {
        // This path ignores the node's transform.
        return settings.positions;
    }
    std::vector<Vec3> out;
    out.reserve(settings.positions.size());
    const Mat4 m = GetNode().LocalToWorld();
    for (const Vec3& p : settings.positions) {
        // A w of 1 makes the node's translation apply as well as its rotation and scale.
        out.push_back(Vec3(m * Vec4(p, 1.0f)));
    }
    return out;
}

void LineRenderer::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().lineRenderers, this);
}
void LineRenderer::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().lineRenderers, this);
}

}  // namespace wb
