#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace wb {

/// Holds the mesh a MeshRenderer on the same node draws. Template copies share the mesh.
class MeshFilter : public Cloneable<MeshFilter> {
  public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {}
    MeshFilter(const MeshFilter&) = default;
    std::shared_ptr<Mesh> mesh;
};

/// Draws its node's MeshFilter mesh with a material (a mesh renderer without a filter may name its mesh).
class MeshRenderer : public Cloneable<MeshRenderer> {
  public:
    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : material(std::move(m)) {}
    MeshRenderer(const MeshRenderer&) = default;

    MaterialPtr material;
    /// Used when the node has no MeshFilter.
    std::shared_ptr<Mesh> mesh;

    /// The mesh drawn: the node's MeshFilter first.
    Mesh* DrawnMesh() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace wb
