#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/ui/UiTypes.h"

namespace wb {

class Node;

namespace ui {

/// How a snapshot is taken: the camera's angles around the model, the picture's size and the room left
/// round the model.
struct SnapshotView {
    /// Output pixels, square.
    int size = 128;
    /// Samples per pixel along each axis; the picture is rendered that much larger and averaged down.
    int supersample = 2;
    /// The camera goes round the model's up axis by `yaw` degrees to the right of straight in front
    /// (the model's -z side) and looks down on it from `pitch` degrees above.
    float yaw = 35.0f;
    float pitch = 25.0f;
    /// Share of the picture left free on each side of the model's outline (for its outline and glow).
    float margin = 0.07f;
};

/// Changes to a template's node tree for its picture only, each by exact node name and holding for
/// everything below the named node: parts left out, parts placed elsewhere, parts made fainter or
/// brighter, and the parts the picture is framed on.
struct SnapshotNodes {
    /// Nodes not drawn.
    std::vector<std::string> leaveOut;
    /// Nodes placed by these poses relative to the root, in place of their own (a pose for the picture:
    /// a body folded up in the template laid out along a curve).
    std::vector<std::pair<std::string, Mat4>> poses;
    /// Nodes whose colour and glow are scaled by the factor: below 1 a big glowing part stays in the
    /// background, above 1 a dark armour reads.
    std::vector<std::pair<std::string, float>> light;
    /// When any is given, the picture is framed on these nodes alone; the rest is drawn round them and
    /// may run off the picture's edge.
    std::vector<std::string> frameOn;
};

/// The working memory of renders (a few megabytes at 128 px), for a caller that takes several snapshots
/// in a row: kept from one to the next, it spares each the cost of fresh pages.
class SnapshotBuffers {
  public:
    SnapshotBuffers();
    ~SnapshotBuffers();
    SnapshotBuffers(const SnapshotBuffers&) = delete;
    SnapshotBuffers& operator=(const SnapshotBuffers&) = delete;

    struct Scratch;

  private:
    friend class ModelSnapshot;
    std::unique_ptr<Scratch> scratch_;
};

/// A small CPU renderer for list thumbnails: it takes the meshes of template node trees and paints them
/// into an RGBA picture on a clear background, in an orthographic three-quarter view framed on what it
/// shows. A warm key light from the upper left, a cool fill from the lower right and a rim from behind
/// model the flat metals; emissive parts glow, with a soft halo; a thin dark outline keeps the silhouette
/// readable on any panel, and a dark line where a part hides another well behind it keeps overlapping
/// parts apart. Colours come from the vertices and the materials' "_Color", "_EmissionColor" and
/// "_TintColor" (textures are not sampled: the weapons colour their meshes by vertex); see-through
/// (alpha-blended) meshes are left out and additive ones add their light. It needs no GL, so a window and a
/// headless run get the same picture, and it gives the same pixels for the same input every time.
class ModelSnapshot {
  public:
    /// Adds the mesh of every MeshRenderer at or below `root` on an active node, placed by its node's pose
    /// relative to `root` and then by `placement` (the root's own pose is left out).
    void Add(const Node& root, const Mat4& placement = Mat4(1.0f), const SnapshotNodes& nodes = {});

    bool Empty() const { return parts_.empty(); }
    int TriangleCount() const;

    /// The picture: `view.size` square, rows top-down, straight (not premultiplied) alpha.
    UiImage Render(const SnapshotView& view = {}) const;
    UiImage Render(const SnapshotView& view, SnapshotBuffers& buffers) const;

  private:
    struct Vertex {
        Vec3 position;  // model space, placed
        Vec3 normal;
        Vec3 color;  // albedo: vertex colour times the material's
    };
    struct Part {
        std::vector<Vertex> corners;  // three per triangle
        Vec3 emission{0.0f};
        float gloss = 0.0f;
        BlendMode blend = BlendMode::Opaque;
        bool twoSided = false;
        bool lit = true;
        /// The picture is framed on it.
        bool framed = true;
    };
    void AddMesh(const Node& node, const Mat4& toModel, float light, bool framed);

    std::vector<Part> parts_;
};

}  // namespace ui
}  // namespace wb
