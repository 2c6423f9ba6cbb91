/*
 * Looks up the mesh to draw at each call, and enters or leaves the RenderWorld's list as the
 * component is enabled or disabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

Mesh* MeshRenderer::DrawnMesh() const {
    // A filter without a mesh falls through to settings.mesh, which may be null as well.
    if (const auto* filter = GetNode().GetComponent<MeshFilter>();
        filter != nullptr && filter->settings.mesh) {
        return filter->settings.mesh.get();
    }
    return settings.mesh.get();
}

void MeshRenderer::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().meshRenderers, this);
}
void MeshRenderer::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().meshRenderers, this);
}

}  // namespace wb
