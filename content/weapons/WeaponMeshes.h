#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"

namespace wb::weaponmesh {

/// Builds a low-poly, flat-shaded mesh out of simple solids, each face in one colour (carried by the
/// vertex colours, so one white material serves a whole model). Faces are wound to face away from the
/// solid they belong to, whatever order their corners come in.
///
/// Solids are placed by the current transform (model space of the finished mesh); their own frame has
/// +z as the long axis, as the weapons fly along +z.
class MeshBuilder {
  public:
    /// Places everything added from here on.
    void SetTransform(const Mat4& transform) { transform_ = transform; }
    void ResetTransform() { transform_ = Mat4(1.0f); }

    /// One flat triangle turned to face along `outward` (in the solid's own frame).
    void Triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward);

    /// An axis-aligned box around `centre`.
    void Box(Vec3 centre, Vec3 size, Color color);
    /// A frustum along +z from `base` (radius `radiusBase`) to base + `length` (radius `radiusTop`), with
    /// `sides` faces; a zero radius closes that end to a point (a cone). Caps close the open ends.
    void Frustum(Vec3 base, float length, float radiusBase, float radiusTop, int sides, Color color,
                 bool caps = true);
    void Cone(Vec3 base, float length, float radius, int sides, Color color) {
        Frustum(base, length, radius, 0.0f, sides, color);
    }
    /// A surface of revolution about the z axis through the profile points (radius, z), in order of z.
    void Lathe(std::span<const Vec2> profile, int sides, Color color);
    /// A faceted ellipsoid of `radii` around `centre` (`segments` around z, `rings` from pole to pole).
    void Sphere(Vec3 centre, Vec3 radii, int segments, int rings, Color color);
    /// A slab: `outline` (x, y points, star-shaped around their mean) extruded `thickness` along z,
    /// centred on z = 0.
    void Extrude(std::span<const Vec2> outline, float thickness, Color color);
    /// A lumpy ball: an icosphere of `subdivisions` whose every vertex is moved by `radiusAt` (given the
    /// unit direction, it returns the radius there); each face takes `colorAt` at its centre's direction
    /// and radius.
    void Blob(int subdivisions, const std::function<float(Vec3)>& radiusAt,
              const std::function<Color(Vec3, float)>& colorAt);

    int TriangleCount() const { return static_cast<int>(positions_.size() / 3); }
    std::shared_ptr<Mesh> Build(std::string name) const;

  private:
    Mat4 transform_{1.0f};
    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Color> colors_;
};

/// The same transform as a node would apply: translation, rotation, then scale.
Mat4 Place(Vec3 position, Quat rotation = kIdentity, Vec3 scale = Vec3(1.0f));

/// A flat ring in the x-y plane between `inner` and `outer`, facing -z and +z, with white vertices whose
/// alpha fades from the middle of the band to both edges: a shock wave drawn with an additive material.
std::shared_ptr<Mesh> MakeRing(float inner, float outer, int segments);

/// A smooth sphere (normals along the radius), for glows and energy shells.
std::shared_ptr<Mesh> MakeSmoothSphere(float radius, int segments, int rings);

}  // namespace wb::weaponmesh
