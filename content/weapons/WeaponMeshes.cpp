/*
 * Generates meshes from code. The builder's solids break down into Quad and Triangle calls, and
 * Triangle is the one place that turns a face outward, applies the current transform and appends
 * to the three parallel vertex arrays, which Build turns into a mesh. A transform affects only
 * what is added after it is set. MakeRing and MakeSmoothSphere bypass the builder: they share
 * vertices between faces through an index buffer, where the builder gives each triangle its own
 * three.
 */
#include "content/weapons/WeaponMeshes.h"

#include <array>
#include <map>
#include <numbers>
#include <utility>

namespace wb::weaponmesh {

namespace {

constexpr float kTau = 2.0f * std::numbers::pi_v<float>;

// Point `i` of `count` evenly spaced ones on the unit circle; 1 of 4 is (0, 1). `i` may equal
// `count`, which comes back round to point 0 apart from rounding, so callers can ask for i + 1
// without wrapping. `count` must not be 0.
Vec2 OnCircle(int i, int count) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(count);
    return {std::cos(a), std::sin(a)};
}

}  // namespace

Mat4 Place(Vec3 position, Quat rotation, Vec3 scale) {
    return TRS(position, rotation, scale);
}

// `outward` only has to lie on the outer side of the face: its sign against the face normal is
// used, not its length or exact direction. At a right angle to the normal it decides nothing, and
// the corners keep their given order.
void MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Color color, Vec3 outward) {
    // Front faces wind clockwise seen from outside: (b - a) x (c - a) points out.
    Vec3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        // Must flip together with the corners, since it is carried through the transform below to
        // check the placed face.
        n = -n;
    }
    const Vec3 pa = Vec3(transform_ * Vec4(a, 1.0f));
    const Vec3 pb = Vec3(transform_ * Vec4(b, 1.0f));
    const Vec3 pc = Vec3(transform_ * Vec4(c, 1.0f));
    // Taken from the placed corners rather than by transforming `n`, so it is right under uneven
    // scaling too.
    Vec3 normal = SafeNormalize(glm::cross(pb - pa, pc - pa));
    if (normal == Vec3(0.0f)) {
        return;  // a degenerate face (the tip of a cone) draws nothing
    }
    // A mirroring transform flips the winding: keep the face pointing where the solid said.
    const Vec3 placedOut = glm::transpose(glm::inverse(Mat3(transform_))) * n;
    // With corners (0,0,0), (1,0,0), (0,1,0) facing +z and x mirrored, the placed normal comes out
    // as -z while placedOut stays +z, so two corners swap and the normal is negated. The inverse
    // transpose keeps placedOut perpendicular to the face under uneven scaling, and it needs a
    // transform that can be inverted: no axis scaled to 0.
    if (glm::dot(normal, placedOut) < 0.0f) {
        positions_.insert(positions_.end(), {pa, pc, pb});
        normal = -normal;
    } else {
        positions_.insert(positions_.end(), {pa, pb, pc});
    }
    // All three corners get the face's own normal, which makes the shading flat. The three arrays
    // must grow together, as Build pairs them by index.
    normals_.insert(normals_.end(), {normal, normal, normal});
    colors_.insert(colors_.end(), {color, color, color});
}

// Split along a-c, so the corners must go round the rim in order, in either direction. When two
// neighbours coincide, as at a cone's tip, one half has no area and is dropped while the other
// still draws.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color color, Vec3 outward) {
    Triangle(a, b, c, color, outward);
    Triangle(a, c, d, color, outward);
}

void MeshBuilder::Box(Vec3 centre, Vec3 size, Color color) {
    const Vec3 h = size * 0.5f;
    const auto corner = [&](float x, float y, float z) { return centre + Vec3(x * h.x, y * h.y, z * h.z); };
    for (int axis = 0; axis < 3; ++axis) {
        for (const float side : {-1.0f, 1.0f}) {
            Vec3 out(0.0f);
            out[axis] = side;
            // The two axes that span this side: for axis 1 (y), u is 2 and v is 0. The signs then
            // walk round the rim in the order Quad needs, and `out` settles which way the face
            // looks.
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            std::array<Vec3, 4> q{};
            const std::array<Vec2, 4> signs{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
            for (size_t i = 0; i < 4; ++i) {
                Vec3 p(0.0f);
                p[axis] = side;
                p[u] = signs[i].x;
                p[v] = signs[i].y;
                q[i] = corner(p.x, p.y, p.z);
            }
            Quad(q[0], q[1], q[2], q[3], color, out);
        }
    }
}

void MeshBuilder::Frustum(Vec3 base, float length, float radiusBase, float radiusTop, int sides, Color color,
                          bool caps) {
    const std::array<Vec2, 2> profile{{{radiusBase, 0.0f}, {radiusTop, length}}};
    const Mat4 saved = transform_;
    // Lathe builds around the origin, so the shift to `base` is multiplied on the right and
    // applies before the caller's transform. The saved matrix is put back at the end, or later
    // solids would be shifted as well.
    transform_ = transform_ * Place(base);
    Lathe(profile, sides, color);
    if (caps) {
        const Vec3 top(0.0f, 0.0f, length);
        for (int i = 0; i < sides; ++i) {
            const Vec2 p = OnCircle(i, sides);
            const Vec2 q = OnCircle(i + 1, sides);
            // Each cap is a fan around the axis, using the same circle points as Lathe so that the
            // edges meet. An end of radius 0 has no hole and gets no cap.
            if (radiusBase > 0.0f) {
                Triangle(Vec3(0.0f), Vec3(p * radiusBase, 0.0f), Vec3(q * radiusBase, 0.0f), color,
                         -kForward);
            }
            if (radiusTop > 0.0f) {
                Triangle(top, Vec3(p * radiusTop, length), Vec3(q * radiusTop, length), color, kForward);
            }
        }
    }
    transform_ = saved;
}

// Each pair of neighbouring profile points makes one band of `sides` quads; fewer than two points
// make nothing. The ends stay open unless the profile itself runs to radius 0.
void MeshBuilder::Lathe(std::span<const Vec2> profile, int sides, Color color) {
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const Vec2 lo = profile[k];
        const Vec2 hi = profile[k + 1];
        for (int i = 0; i < sides; ++i) {
            const Vec2 p = OnCircle(i, sides);
            const Vec2 q = OnCircle(i + 1, sides);
            // The direction through the middle of this side. A band from radius 1 at z 0 to radius
            // 0 at z 2 faces (2 * mid, 1) before normalizing: outward and tilted forward. If z
            // fell along the profile, the first part would change sign and the faces would look
            // inward.
            const Vec2 mid = SafeNormalize(Vec3(p + q, 0.0f));
            // Out from the axis, tilted by the slope of the profile.
            const Vec3 out = SafeNormalize(Vec3(mid * (hi.y - lo.y), lo.x - hi.x));
            const Vec3 a(p * lo.x, lo.y);
            const Vec3 b(q * lo.x, lo.y);
            const Vec3 c(q * hi.x, hi.y);
            const Vec3 d(p * hi.x, hi.y);
            Quad(a, b, c, d, color, out == Vec3(0.0f) ? Vec3(mid, 0.0f) : out);
        }
    }
}

void MeshBuilder::Sphere(Vec3 centre, Vec3 radii, int segments, int rings, Color color) {
    // A point on the unit sphere. Ring 0 is the -z pole and the last ring the +z pole; with 4
    // rings, ring 1 lies at -45 degrees.
    const auto point = [&](int ring, int segment) {
        const float lat =
            std::numbers::pi_v<float> * (static_cast<float>(ring) / static_cast<float>(rings) - 0.5f);
        const Vec2 around = OnCircle(segment, segments);
        return Vec3(around * std::cos(lat), std::sin(lat));
    };
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const Vec3 a = point(r, s);
            const Vec3 b = point(r, s + 1);
            const Vec3 c = point(r + 1, s + 1);
            const Vec3 d = point(r + 1, s);
            // The sum of the four corners points from the centre through the face. It needs no
            // averaging, since Triangle ignores its length.
            const Vec3 out = a + b + c + d;
            Quad(centre + a * radii, centre + b * radii, centre + c * radii, centre + d * radii, color, out);
        }
    }
}

void MeshBuilder::Extrude(std::span<const Vec2> outline, float thickness, Color color) {
    if (outline.size() < 3) {
        return;
    }
    // Both flat sides are fans around this point. An outline that isn't star-shaped around it
    // would get triangles that reach outside the slab.
    Vec2 mean(0.0f);
    for (const Vec2 p : outline) {
        mean += p;
    }
    mean /= static_cast<float>(outline.size());
    const float h = thickness * 0.5f;
    for (size_t i = 0; i < outline.size(); ++i) {
        const Vec2 p = outline[i];
        // The modulo joins the last point to the first, so the outline shouldn't repeat its first
        // point; a repeat would also pull the mean towards it.
        const Vec2 q = outline[(i + 1) % outline.size()];
        Triangle(Vec3(mean, h), Vec3(p, h), Vec3(q, h), color, kForward);
        Triangle(Vec3(mean, -h), Vec3(p, -h), Vec3(q, -h), color, -kForward);
        // Points from the mean to the middle of the edge, so the outline may run either way round.
        const Vec2 edgeOut = (p + q) * 0.5f - mean;
        Quad(Vec3(p, -h), Vec3(q, -h), Vec3(q, h), Vec3(p, h), color, Vec3(edgeOut, 0.0f));
    }
}

void MeshBuilder::Blob(int subdivisions, const std::function<float(Vec3)>& radiusAt,
                       const std::function<Color(Vec3, float)>& colorAt) {
    // An icosahedron, each face split in four per subdivision, the new corners pushed onto the sphere.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vec3> corners = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                                 {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& c : corners) {
        c = glm::normalize(c);
    }
    std::vector<glm::uvec3> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                     {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                     {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                     {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    // Each round works on unit directions and turns every face into four: 20 faces become 320
    // after two rounds, with 162 corners.
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
        const auto middle = [&](uint32_t a, uint32_t b) {
            // The smaller index comes first, so the two faces that share an edge find the same new
            // corner whichever way each runs along it.
            const auto key = std::minmax(a, b);
            if (const auto it = middles.find(key); it != middles.end()) {
                return it->second;
            }
            // The sum isn't halved, because normalizing sets the length anyway.
            corners.push_back(glm::normalize(corners[a] + corners[b]));
            const auto index = static_cast<uint32_t>(corners.size() - 1);
            middles.emplace(key, index);
            return index;
        };
        std::vector<glm::uvec3> split;
        split.reserve(faces.size() * 4);
        for (const glm::uvec3 f : faces) {
            const uint32_t ab = middle(f.x, f.y);
            const uint32_t bc = middle(f.y, f.z);
            const uint32_t ca = middle(f.z, f.x);
            split.insert(split.end(), {{f.x, ab, ca}, {f.y, bc, ab}, {f.z, ca, bc}, {ab, bc, ca}});
        }
        faces = std::move(split);
    }
    std::vector<float> radii(corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        // Asked once per shared corner, so neighbouring faces move together and no cracks open
        // between them.
        radii[i] = radiusAt(corners[i]);
    }
    for (const glm::uvec3 f : faces) {
        const Vec3 a = corners[f.x] * radii[f.x];
        const Vec3 b = corners[f.y] * radii[f.y];
        const Vec3 c = corners[f.z] * radii[f.z];
        // Serves as the outward direction as well as the colour position. A flat face cuts inside
        // the sphere, so even with all radii at 1 the length given to `colorAt` is below 1.
        const Vec3 centre = (a + b + c) / 3.0f;
        Triangle(a, b, c, colorAt(SafeNormalize(centre), glm::length(centre)), centre);
    }
}

std::shared_ptr<Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<Mesh>(std::move(name));
    // The indices just count up, as no two triangles share a corner. The arrays are left in place,
    // so a builder can be added to and built again.
    std::vector<uint32_t> indices(positions_.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = static_cast<uint32_t>(i);
    }
    // The solids have no texture layout; every vertex points at the middle of the texture.
    std::vector<Vec2> uvs(positions_.size(), Vec2(0.5f));
    mesh->SetVertices(positions_);
    mesh->SetNormals(normals_);
    mesh->SetUVs(std::move(uvs));
    mesh->SetColors(colors_);
    mesh->SetIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Mesh> MakeRing(float inner, float outer, int segments) {
    // Three rings of vertices across the band: transparent edges, an opaque middle.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<Vec2> uvs;
    const std::array<float, 3> radii{inner, (inner + outer) * 0.5f, outer};
    const std::array<float, 3> alpha{0.0f, 1.0f, 0.0f};
    // Includes `segments` itself: the last spoke repeats the first, which closes the ring without
    // wrapping indices. 48 segments give 49 spokes and 147 vertices.
    for (int i = 0; i <= segments; ++i) {
        const Vec2 p = OnCircle(i, segments);
        for (size_t k = 0; k < radii.size(); ++k) {
            positions.emplace_back(p * radii[k], 0.0f);
            normals.push_back(-kForward);
            colors.emplace_back(1.0f, 1.0f, 1.0f, alpha[k]);
            uvs.emplace_back(static_cast<float>(k) * 0.5f, 0.5f);
        }
    }
    std::vector<uint32_t> indices;
    for (int i = 0; i < segments; ++i) {
        for (uint32_t k = 0; k < 2; ++k) {
            // a and b are neighbours on spoke i, c and d the same two on the next spoke. For i = 2
            // and k = 1 they are 7, 8, 10 and 11.
            const auto a = static_cast<uint32_t>(i * 3) + k;
            const uint32_t b = a + 1;
            const uint32_t c = a + 3;
            const uint32_t d = a + 4;
            // Both faces, so the ring shows from either side.
            indices.insert(indices.end(), {a, b, c, b, d, c, a, c, b, b, c, d});
        }
    }
    auto mesh = std::make_shared<Mesh>("Ring");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetColors(std::move(colors));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Mesh> MakeSmoothSphere(float radius, int segments, int rings) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    for (int r = 0; r <= rings; ++r) {
        const float lat =
            std::numbers::pi_v<float> * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
        // One extra column repeats the first position with u = 1 instead of 0; without it the last
        // strip would squeeze the whole texture in backwards.
        for (int s = 0; s <= segments; ++s) {
            const Vec2 around = OnCircle(s, segments);
            const Vec3 n(around * std::cos(lat), std::sin(lat));
            positions.push_back(n * radius);
            normals.push_back(n);
            uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                             static_cast<float>(r) / static_cast<float>(rings));
        }
    }
    std::vector<uint32_t> indices;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            // A step of `row` leads to the same column one ring up: with 8 segments, ring 1 and
            // column 1 give 10, 11, 19 and 20.
            const auto a = static_cast<uint32_t>(r * row + s);
            const uint32_t b = a + 1;
            const auto c = static_cast<uint32_t>(a + static_cast<uint32_t>(row));
            const uint32_t d = c + 1;
            for (const std::array<uint32_t, 3> tri :
                 {std::array<uint32_t, 3>{a, b, c}, std::array<uint32_t, 3>{b, d, c}}) {
                const Vec3 pa = positions[tri[0]];
                const Vec3 pb = positions[tri[1]];
                const Vec3 pc = positions[tri[2]];
                // The sum of the corners points away from the centre, so this finds whether the
                // winding faces out, and the last two indices swap if not. Next to the poles one
                // triangle of each pair has almost no area; it is kept, so the index count is
                // always rings * segments * 6.
                const bool out = glm::dot(glm::cross(pb - pa, pc - pa), pa + pb + pc) >= 0.0f;
                indices.insert(indices.end(), {tri[0], out ? tri[1] : tri[2], out ? tri[2] : tri[1]});
            }
        }
    }
    auto mesh = std::make_shared<Mesh>("SmoothSphere");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

}  // namespace wb::weaponmesh
