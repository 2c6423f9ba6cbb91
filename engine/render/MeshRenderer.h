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
    struct Settings {
        std::shared_ptr<Mesh> mesh;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> m) : settings{std::move(m)} {}
    MeshFilter(const MeshFilter&) = default;
};

/// Draws its node's MeshFilter mesh with a material (a mesh renderer without a filter may name its mesh).
class MeshRenderer : public Cloneable<MeshRenderer> {
  public:
    struct Settings {
        MaterialPtr material;
        /// Used when the node has no MeshFilter.
        std::shared_ptr<Mesh> mesh;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    MeshRenderer() = default;
    explicit MeshRenderer(MaterialPtr m) : settings{std::move(m)} {}
    MeshRenderer(const MeshRenderer&) = default;

    /// The mesh drawn: the node's MeshFilter first.
    Mesh* DrawnMesh() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace wb
