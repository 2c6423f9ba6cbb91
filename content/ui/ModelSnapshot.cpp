/*
 * Draws a node tree into a transparent RGBA picture on the CPU. Add walks the tree, and AddMesh
 * copies what is to be drawn into parts_ as loose triangles in model space, so Render reads
 * nothing from the scene. Render frames the parts, finds the nearest surface and the added light
 * at each sample, shades, blurs the glow, darkens creases, draws the outline and averages the
 * samples down to pixels. The order matters, since later steps read the finished depths and light.
 * The working arrays belong to SnapshotBuffers, which a caller can pass again to reuse their
 * memory.
 */
#include "content/ui/ModelSnapshot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"

namespace wb::ui {

namespace {

// The lights, in view space (x right, y up, z away from the viewer), as directions toward them.
const Vec3 kKeyDir = glm::normalize(Vec3(-0.6f, 0.7f, -0.55f));
// The negative z puts this light on the viewer's side, low on the right, opposite the key light.
// The rim light has a positive z and so shines from behind the model.
const Vec3 kFillDir = glm::normalize(Vec3(0.75f, -0.3f, -0.5f));
const Vec3 kRimDir = glm::normalize(Vec3(0.55f, 0.45f, 0.7f));
// Channels may exceed 1, because Render compresses bright colours after the lights are summed.
const Vec3 kKeyColor{1.15f, 1.02f, 0.86f};
const Vec3 kFillColor{0.26f, 0.34f, 0.5f};
const Vec3 kRimColor{0.55f, 0.72f, 1.0f};
// Ambient light for normals pointing straight up; those pointing down get the ground colour, with
// a blend between.
const Vec3 kSky{0.3f, 0.32f, 0.4f};
const Vec3 kGround{0.1f, 0.09f, 0.09f};
const Vec3 kOutline{0.03f, 0.04f, 0.08f};
/// The outline's width and the glow's reach, in output pixels.
constexpr float kOutlinePixels = 1.4f;
// The sum of two blur passes of half this radius each.
constexpr int kGlowPixels = 6;
constexpr float kGlowStrength = 0.7f;
/// A depth step (as a share of the model's size on screen) that draws a line where a part hides another.
constexpr float kCreaseDepth = 0.08f;

float MaxOf(Vec3 c) {
    return std::max({c.x, c.y, c.z});
}

/// A view of the model from the snapshot's camera: an orthographic projection onto the picture's samples.
struct Projection {
    // The three axes must be perpendicular and of unit length. The centre is in view units, the
    // scale is in samples per model unit, and half is half the picture's side in samples.
    Vec3 right{1.0f, 0.0f, 0.0f};
    Vec3 up{0.0f, 1.0f, 0.0f};
    Vec3 forward{0.0f, 0.0f, 1.0f};
    Vec2 centre{0.0f};
    float scale = 1.0f;
    float half = 0.0f;

    Vec3 ToView(Vec3 p) const { return {glm::dot(p, right), glm::dot(p, up), glm::dot(p, forward)}; }
    /// Sample coordinates (x right, y down) and view depth.
    Vec3 ToSamples(Vec3 p) const {
        // Y is subtracted because rows run down. With half 128, scale 50 and the centre at zero,
        // the view point (1, 1) lands on (178, 78). Depth stays in model units, so the crease
        // threshold can be compared with it directly.
        const Vec3 v = ToView(p);
        return {half + (v.x - centre.x) * scale, half - (v.y - centre.y) * scale, v.z};
    }
};

/// Calls `visit(index, w0, w1, w2)` for every sample centre inside the triangle (any winding).
template <class Visit>
void Rasterise(Vec3 a, Vec3 b, Vec3 c, int size, const Visit& visit) {
    // Twice the signed area. Dividing the weights by it cancels the sign of the winding, so inside
    // weights are positive either way round. For (0,0), (4,0), (0,4) it is 16, and the first
    // sample, at (0.5, 0.5), gets the weights 0.75, 0.125 and 0.125.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // A triangle seen edge on covers no sample and would divide by zero.
    if (std::abs(area) < 1e-9f) {
        return;
    }
    // Bounds are cut to the picture, so the index passed to visit stays within the sample arrays.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
    const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
    const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
    const float inv = 1.0f / area;
    // Barycentric weights step linearly across a row.
    const float d0x = (b.y - c.y) * inv;
    const float d1x = (c.y - a.y) * inv;
    for (int y = y0; y <= y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const float px = static_cast<float>(x0) + 0.5f;
        // Worked out afresh for each row, so the rounding errors of stepping do not build up down
        // the triangle.
        float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        for (int x = x0; x <= x1; ++x, w0 += d0x, w1 += d1x) {
            const float w2 = 1.0f - w0 - w1;
            // The small tolerance keeps rounding from leaving gaps along an edge shared by two
            // triangles; a sample right on that edge may be visited for both.
            if (w0 >= -1e-6f && w1 >= -1e-6f && w2 >= -1e-6f) {
                visit(y * size + x, w0, w1, w2);
            }
        }
    }
}

/// A box blur of `radius` samples along rows (`stride` 1) or columns (`stride` size), in place.
void BoxBlur(std::vector<Vec3>& data, int size, int radius, bool columns, std::vector<Vec3>& line) {
    // Keeps a running sum of the window, so the cost does not grow with the radius. The divisor
    // stays the full window even at the borders, so what lies outside counts as black: with radius
    // 1, the row 3, 0, 0 becomes 1, 1, 0.
    line.resize(static_cast<size_t>(size));
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < size; ++l) {
        const auto at = [&](int i) -> Vec3& {
            return data[static_cast<size_t>(columns ? i * size + l : l * size + i)];
        };
        Vec3 sum(0.0f);
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < size) {
                sum += at(i);
            }
        }
        for (int i = 0; i < size; ++i) {
            // Goes to a side buffer first, because the sum still has to subtract the old value of
            // this element when the window leaves it.
            line[static_cast<size_t>(i)] = sum * norm;
            const int out = i - radius;
            const int in = i + radius + 1;
            if (out >= 0) {
                sum -= at(out);
            }
            if (in < size) {
                sum += at(in);
            }
        }
        for (int i = 0; i < size; ++i) {
            at(i) = line[static_cast<size_t>(i)];
        }
    }
}

/// The nearest opaque surface seen through a sample: its depth, normal, colour and part (-1: none).
struct Sample {
    // Infinity lets the first surface win, and makes an empty sample count as behind everything in
    // the later depth tests.
    float depth = std::numeric_limits<float>::infinity();
    Vec3 normal{0.0f};
    Vec3 albedo{0.0f};
    // An index into parts_, through which the lighting finds the surface's material values.
    int part = -1;
};

}  // namespace

// Render and CoverDistance refill these with assign or resize, which keep the memory already held,
// so renders of one size need no new allocations here.
struct SnapshotBuffers::Scratch {
    std::vector<Sample> samples;
    std::vector<Vec3> added;
    std::vector<Vec3> color;
    std::vector<Vec3> glow;
    std::vector<Vec3> line;
    std::vector<int> rows;
    std::vector<int> distance;
};

SnapshotBuffers::SnapshotBuffers() : scratch_(std::make_unique<Scratch>()) {}
// Defined here, where Scratch is a complete type, because the unique_ptr must be able to delete
// it.
SnapshotBuffers::~SnapshotBuffers() = default;

namespace {

using Scratch = SnapshotBuffers::Scratch;

/// Squared distance (in samples) from every sample to the nearest covered one, exact up to `reach`.
void CoverDistance(const std::vector<Sample>& covered, int size, int reach, Scratch& scratch) {
    // Works in two passes: first the distance along the row, then the least r * r + dy * dy over
    // the rows nearby. A covered sample 2 across and 1 down gives 4 + 1 = 5. Samples with nothing
    // in reach keep far squared, which must stay beyond the outline's fade.
    const int far = reach + 1;
    std::vector<int>& rows = scratch.rows;
    rows.assign(covered.size(), far);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (covered[static_cast<size_t>(y * size + x)].part < 0) {
                continue;
            }
            for (int dx = -reach; dx <= reach; ++dx) {
                const int xx = x + dx;
                if (xx >= 0 && xx < size) {
                    int& d = rows[static_cast<size_t>(y * size + xx)];
                    d = std::min(d, std::abs(dx));
                }
            }
        }
    }
    std::vector<int>& d2 = scratch.distance;
    d2.assign(covered.size(), far * far);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int r = rows[static_cast<size_t>(y * size + x)];
            // Nothing covered lies within reach along this row, so the row has nothing to pass to
            // the rows above and below.
            if (r > reach) {
                continue;
            }
            for (int dy = -reach; dy <= reach; ++dy) {
                const int yy = y + dy;
                if (yy >= 0 && yy < size) {
                    int& d = d2[static_cast<size_t>(yy * size + x)];
                    d = std::min(d, r * r + dy * dy);
                }
            }
        }
    }
}

}  // namespace

// The placement stands in for the root's own local matrix, which is not applied. Parts are
// appended to those already there, so several trees can share a picture.
void ModelSnapshot::Add(const Node& root, const Mat4& placement, const SnapshotNodes& nodes) {
    const auto named = [](const auto& list, const std::string& name) {
        return std::ranges::find(list, name) != list.end();
    };
    // Takes itself as a parameter because a lambda cannot call itself by name. Light and framed
    // are passed by value, so what a node sets reaches its descendants but not its siblings.
    const auto walk = [&](const auto& self, const Node& node, const Mat4& toModel, float light,
                          bool framed) -> void {
        // Returning here drops the node's children as well.
        if (!node.ActiveSelf() || named(nodes.leaveOut, node.name)) {
            return;
        }
        for (const auto& [name, factor] : nodes.light) {
            // Factors multiply down the tree: 0.5 on a parent and 0.5 on its child leave the child
            // at 0.25.
            light *= name == node.name ? factor : 1.0f;
        }
        framed = framed || named(nodes.frameOn, node.name);
        AddMesh(node, toModel, light, framed);
        for (int i = 0; i < node.ChildCount(); ++i) {
            const Node& child = *node.Child(i);
            // A pose replaces the child's local matrix and is relative to the placed model, not to
            // the parent, so the parent's transform is left out for it. The children below then
            // follow the posed node.
            const auto posed =
                std::ranges::find_if(nodes.poses, [&](const auto& pose) { return pose.first == child.name; });
            self(self, child,
                 posed != nodes.poses.end() ? placement * posed->second : toModel * child.LocalMatrix(),
                 light, framed);
        }
    };
    // With no names to frame on, everything starts out framed.
    walk(walk, root, placement, 1.0f, nodes.frameOn.empty());
}

// Copies the values it needs, so a mesh or material changed afterwards does not alter the snapshot
// until it is added again. Nodes without an enabled renderer, a material and a triangle mesh add
// nothing, but Add still visits their children.
void ModelSnapshot::AddMesh(const Node& node, const Mat4& toModel, float light, bool framed) {
    const auto* renderer = node.GetComponent<MeshRenderer>();
    if (renderer == nullptr || !renderer->Enabled() || !renderer->settings.material) {
        return;
    }
    const Mesh* mesh = renderer->DrawnMesh();
    const Material& material = *renderer->settings.material;
    if (mesh == nullptr || mesh->topology != MeshTopology::Triangles || material.blend == BlendMode::Alpha) {
        return;  // smoke and other see-through stuff would only blur the silhouette
    }
    Part part;
    part.framed = framed;
    part.blend = material.blend;
    part.twoSided = material.cull == CullMode::Off;
    const std::string& shader = material.ShaderName();
    const bool particles = shader == shaders::kParticlesAdditive;
    part.lit = !particles && shader != shaders::kUnlit;
    // Particles take twice the tint times its alpha, so a tint of 0.5 in all four channels gives
    // 0.5.
    Vec3 tint = particles ? 2.0f * Vec3(material.GetColor("_TintColor")) * material.GetColor("_TintColor").w
                          : Vec3(material.color());
    // Added light has no coverage to carry its alpha, so the alpha dims the colour instead.
    if (material.blend == BlendMode::Additive && !particles) {
        tint *= material.color().w;
    }
    if (material.HasProperty("_EmissionColor") && !particles) {
        part.emission = Vec3(material.GetColor("_EmissionColor"));
    }
    // Dims the glow along with the surface, or a darkened part would still shine at full strength.
    tint *= light;
    part.emission *= light;
    part.gloss = material.HasProperty("_Glossiness") ? material.GetFloat("_Glossiness") : 0.0f;

    const auto& positions = mesh->Vertices();
    const auto& normals = mesh->Normals();
    const auto& colors = mesh->Colors();
    // The inverse transpose keeps normals perpendicular to their surface under uneven scaling,
    // where the plain matrix would tilt them.
    const Mat3 normalMatrix = glm::transpose(glm::inverse(Mat3(toModel)));
    const bool mirrored = glm::determinant(Mat3(toModel)) < 0.0f;
    const auto vertex = [&](uint32_t i) {
        Vertex v;
        v.position = Vec3(toModel * Vec4(positions[i], 1.0f));
        // Zero marks a missing normal, which the loop below replaces with the face's own.
        v.normal = i < normals.size() ? SafeNormalize(normalMatrix * normals[i]) : Vec3(0.0f);
        const Color c = i < colors.size() ? colors[i] : Color(1.0f);
        v.color = Vec3(c) * tint * (part.blend == BlendMode::Additive ? c.w : 1.0f);
        return v;
    };
    const auto& indices = mesh->Indices();
    // A mesh without indices is read as vertices in order, three to a triangle. Leftover ones at
    // the end are ignored.
    const size_t count = indices.empty() ? positions.size() : indices.size();
    for (size_t t = 0; t + 2 < count; t += 3) {
        std::array<uint32_t, 3> ids{};
        for (size_t k = 0; k < 3; ++k) {
            ids[k] = indices.empty() ? static_cast<uint32_t>(t + k) : indices[t + k];
        }
        // One index past the vertices drops the whole triangle, which keeps the corner count a
        // multiple of three.
        if (std::ranges::any_of(ids, [&](uint32_t i) { return i >= positions.size(); })) {
            continue;
        }
        // A mirroring placement turns the winding round: swap two corners so fronts stay fronts.
        if (mirrored) {
            std::swap(ids[1], ids[2]);
        }
        for (const uint32_t i : ids) {
            part.corners.push_back(vertex(i));
        }
        // Faces without normals are shaded by their own plane.
        const size_t first = part.corners.size() - 3;
        // Taken after the swap above, so it points outward for a mirrored mesh too.
        const Vec3 face =
            SafeNormalize(glm::cross(part.corners[first + 1].position - part.corners[first].position,
                                     part.corners[first + 2].position - part.corners[first].position));
        for (size_t k = first; k < first + 3; ++k) {
            if (part.corners[k].normal == Vec3(0.0f)) {
                part.corners[k].normal = face;
            }
        }
    }
    if (!part.corners.empty()) {
        parts_.push_back(std::move(part));
    }
}

// Counts what was stored, including back faces that Render may pass over for a given view.
int ModelSnapshot::TriangleCount() const {
    size_t n = 0;
    for (const Part& part : parts_) {
        n += part.corners.size() / 3;
    }
    return static_cast<int>(n);
}

// Allocates its working arrays and frees them on return; for many pictures in a row, the other
// overload with one set of buffers avoids that.
UiImage ModelSnapshot::Render(const SnapshotView& view) const {
    SnapshotBuffers buffers;
    return Render(view, buffers);
}

// The buffers are overwritten throughout, so two renders running at once need separate ones.
// Nothing of an earlier picture carries over, since the arrays are refilled before use.
UiImage ModelSnapshot::Render(const SnapshotView& view, SnapshotBuffers& buffers) const {
    UiImage image;
    image.width = image.height = std::max(1, view.size);
    image.pixels.assign(static_cast<size_t>(image.width * image.height * 4), 0);
    const int ss = std::max(1, view.supersample);
    const int size = image.width * ss;
    const auto samples = static_cast<size_t>(size * size);

    Projection proj;
    const float yaw = glm::radians(view.yaw);
    const float pitch = glm::radians(view.pitch);
    // Yaw and pitch of zero put the camera on the -z side, looking along +z; a yaw of 90 degrees
    // moves it to +x.
    const Vec3 toCamera(std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch));
    proj.forward = -toCamera;
    // Close to straight up or down, forward lines up with kUp and this cross product shrinks
    // toward zero, leaving no clear right.
    proj.right = SafeNormalize(glm::cross(kUp, proj.forward));
    proj.up = glm::cross(proj.forward, proj.right);

    // Framed on the outline of what is drawn (or of the parts named to frame it), seen from the camera.
    const bool anyFramed = std::ranges::any_of(parts_, [](const Part& part) { return part.framed; });
    // Starts inside out, so that if no corner is seen lo stays above hi, and the test below
    // returns the transparent picture.
    Vec2 lo(std::numeric_limits<float>::max());
    Vec2 hi(std::numeric_limits<float>::lowest());
    for (const Part& part : parts_) {
        if (anyFramed && !part.framed) {
            continue;
        }
        for (const Vertex& v : part.corners) {
            const Vec3 p = proj.ToView(v.position);
            lo = glm::min(lo, Vec2(p));
            hi = glm::max(hi, Vec2(p));
        }
    }
    if (lo.x > hi.x) {
        return image;
    }
    proj.centre = (lo + hi) * 0.5f;
    proj.half = static_cast<float>(size) * 0.5f;
    // The larger side decides the scale, so the model fits both ways without stretching. The floor
    // guards against dividing by zero for a model with no extent.
    const float extent = std::max({hi.x - lo.x, hi.y - lo.y, 1e-6f});
    // With 256 samples, a margin of 0.125 and an extent of 2, this is 256 * 0.75 / 2 = 96 samples
    // per unit. The clamp leaves at least a tenth of the picture for the model.
    proj.scale = static_cast<float>(size) * (1.0f - 2.0f * std::clamp(view.margin, 0.0f, 0.45f)) / extent;

    // The nearest opaque surface of every sample, and the light added over it.
    Scratch& scratch = *buffers.scratch_;
    std::vector<Sample>& gbuffer = scratch.samples;
    gbuffer.assign(samples, Sample{});
    std::vector<Vec3>& added = scratch.added;
    added.assign(samples, Vec3(0.0f));
    bool anyGlow = false;
    // Opaque parts go first, so that added light is tested against finished depths and does not
    // shine through a nearer surface. Additive parts write no depth, so they do not hide one
    // another.
    for (const BlendMode pass : {BlendMode::Opaque, BlendMode::Additive}) {
        for (size_t p = 0; p < parts_.size(); ++p) {
            const Part& part = parts_[p];
            if ((part.blend == BlendMode::Additive) != (pass == BlendMode::Additive)) {
                continue;
            }
            // When this stays false the glow holds nothing to spread, and the blur can be skipped.
            anyGlow = anyGlow || pass == BlendMode::Additive || MaxOf(part.emission) > 0.0f;
            for (size_t t = 0; t + 2 < part.corners.size(); t += 3) {
                const Vertex& va = part.corners[t];
                const Vertex& vb = part.corners[t + 1];
                const Vertex& vc = part.corners[t + 2];
                const Vec3 a = proj.ToSamples(va.position);
                const Vec3 b = proj.ToSamples(vb.position);
                const Vec3 c = proj.ToSamples(vc.position);
                // A front face's corners turn clockwise seen from outside; rows run down, so on the
                // samples they turn the other way.
                const bool front = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) > 0.0f;
                if (!front && !part.twoSided) {
                    continue;
                }
                if (pass == BlendMode::Additive) {
                    Rasterise(a, b, c, size, [&](int i, float w0, float w1, float w2) {
                        const auto s = static_cast<size_t>(i);
                        if (w0 * a.z + w1 * b.z + w2 * c.z < gbuffer[s].depth) {
                            added[s] += w0 * va.color + w1 * vb.color + w2 * vc.color;
                        }
                    });
                    continue;
                }
                // A two-sided part seen from behind has its normals turned round, so that it is
                // lit as the side facing the viewer.
                const float flip = front ? 1.0f : -1.0f;
                const int index = static_cast<int>(p);
                Rasterise(a, b, c, size, [&](int i, float w0, float w1, float w2) {
                    Sample& sample = gbuffer[static_cast<size_t>(i)];
                    const float z = w0 * a.z + w1 * b.z + w2 * c.z;
                    // At equal depth the surface drawn first stays.
                    if (z < sample.depth) {
                        sample = {z, flip * (w0 * va.normal + w1 * vb.normal + w2 * vc.normal),
                                  w0 * va.color + w1 * vb.color + w2 * vc.color, index};
                    }
                });
            }
        }
    }

    // Light every covered sample once.
    const Vec3 toViewer(0.0f, 0.0f, -1.0f);
    // Viewer and key light have fixed directions in an orthographic view, so one half vector
    // serves every highlight.
    const Vec3 half = glm::normalize(kKeyDir + toViewer);
    std::vector<Vec3>& color = scratch.color;
    color.assign(samples, Vec3(0.0f));
    std::vector<Vec3>& glow = scratch.glow;
    glow.assign(samples, Vec3(0.0f));
    for (size_t s = 0; s < samples; ++s) {
        const Sample& sample = gbuffer[s];
        if (sample.part < 0) {
            // Light over empty background has no surface to brighten; it goes into the glow here
            // and is added directly when the pixels are averaged.
            glow[s] = added[s];
            continue;
        }
        const Part& part = parts_[static_cast<size_t>(sample.part)];
        Vec3 c = sample.albedo;
        if (part.lit) {
            // The light directions are given in view space, so the normal must be brought there
            // first. Interpolation also shortens it, hence the normalising.
            const Vec3 n = SafeNormalize(proj.ToView(sample.normal));
            // Kept unclamped, because the wrapped half reaches past the terminator: at 0 the plain
            // term is 0 and the wrapped one 0.2, which mix to 0.1.
            const float key = glm::dot(n, kKeyDir);
            // Half Lambert, half wrapped: a soft terminator, as the game's own shader has it.
            const float diffuse =
                glm::mix(std::max(key, 0.0f), std::clamp((key + 0.25f) / 1.25f, 0.0f, 1.0f), 0.5f);
            const float fill = std::max(glm::dot(n, kFillDir), 0.0f);
            const Vec3 ambient = glm::mix(kGround, kSky, n.y * 0.5f + 0.5f);
            // Zero where the surface faces the viewer and 1 at the silhouette. Cubing it keeps the
            // rim narrow: halfway, at 0.5, just 0.125 is left.
            const float edge = 1.0f - std::max(glm::dot(n, toViewer), 0.0f);
            const float rim = edge * edge * edge * std::clamp(glm::dot(n, kRimDir) + 0.35f, 0.0f, 1.0f);
            const float g = part.gloss;
            // Gloss both sharpens and strengthens the highlight: the exponent runs from 8 to 96.
            // Surfaces turned away from the key light get none.
            const float specular =
                key > 0.0f && g > 0.0f
                    ? std::pow(std::max(glm::dot(n, half), 0.0f), glm::mix(8.0f, 96.0f, g)) * g
                    : 0.0f;
            c = c * (ambient + kKeyColor * diffuse + kFillColor * fill) + kRimColor * rim +
                kKeyColor * specular * 0.6f;
        }
        // Joined after the lighting, so emission and added light keep their strength in shadow.
        c += part.emission + added[s];
        glow[s] = part.emission * 0.5f + added[s];
        // Dividing by the brightest channel compresses highlights without shifting their hue: a
        // peak of 1 becomes about 0.87, and a peak of 4 becomes 2.5.
        color[s] = c / (1.0f + MaxOf(c) * 0.15f);
    }

    // The glow spreads round the hot parts: two box passes each way make it soft.
    if (anyGlow) {
        // With two samples per pixel the radius is 6, and two passes reach 12 samples, which is
        // the 6 pixels of kGlowPixels.
        const int glowRadius = kGlowPixels * ss / 2;
        for (int pass = 0; pass < 2; ++pass) {
            BoxBlur(glow, size, glowRadius, false, scratch.line);
            BoxBlur(glow, size, glowRadius, true, scratch.line);
        }
    }

    // Where one part passes in front of another well behind it, the far one gets a dark line along the
    // near one's edge, so that overlapping parts (three rockets, fins over a hull) stay apart.
    const float creaseDepth = kCreaseDepth * extent;
    const int reach = std::max(1, static_cast<int>(std::lround(kOutlinePixels * static_cast<float>(ss))));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const auto s = static_cast<size_t>(y * size + x);
            if (gbuffer[s].part < 0) {
                continue;
            }
            bool crease = false;
            // Looks one line width away in four directions. An empty neighbour is infinitely deep
            // and makes no crease; the outline takes care of that edge. Part indices are not
            // compared, so a part folding over itself gets the line too.
            for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                const int xx = x + dx * reach;
                const int yy = y + dy * reach;
                if (xx >= 0 && xx < size && yy >= 0 && yy < size &&
                    gbuffer[static_cast<size_t>(yy * size + xx)].depth < gbuffer[s].depth - creaseDepth) {
                    crease = true;
                    break;
                }
            }
            if (crease) {
                // Safe to write in place, because the test reads depths, not colours.
                color[s] = glm::mix(color[s], kOutline, 0.8f);
            }
        }
    }

    const float outline = kOutlinePixels * static_cast<float>(ss);
    // Rounded up so that the distances cover the whole fade: at two samples per pixel the outline
    // is 2.8 samples and the reach 3.
    CoverDistance(gbuffer, size, static_cast<int>(std::ceil(outline)), scratch);
    const std::vector<int>& distance = scratch.distance;

    // Premultiplied samples, averaged down to pixels.
    const float perPixel = 1.0f / static_cast<float>(ss * ss);
    for (int py = 0; py < image.height; ++py) {
        for (int px = 0; px < image.width; ++px) {
            Vec3 rgb(0.0f);
            float alpha = 0.0f;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const auto s = static_cast<size_t>((py * ss + sy) * size + px * ss + sx);
                    const bool solid = gbuffer[s].part >= 0;
                    Vec3 c(0.0f);
                    float a = 1.0f;
                    if (solid) {
                        c = color[s];
                    } else {
                        // The outline fades over its last sample. At a width of 2.8, a distance of
                        // 2 is fully opaque, 3 gives 0.3, and the value for nothing in reach, 4,
                        // gives 0.
                        a = std::clamp(outline + 0.5f - std::sqrt(static_cast<float>(distance[s])), 0.0f,
                                       1.0f);
                        c = kOutline * a;
                    }
                    // A solid sample already has the added light in its colour, so it is left out
                    // here, or it would count twice.
                    const Vec3 light = glow[s] * kGlowStrength + (solid ? Vec3(0.0f) : added[s]);
                    c += light;
                    // Raises the alpha to the light's brightest channel, so that glow stays
                    // visible where there is no model behind it.
                    a = std::max(a, std::min(1.0f, MaxOf(light)));
                    // A premultiplied colour must not exceed its alpha, or dividing it out again
                    // would give values above 1.
                    rgb += glm::min(c, Vec3(a));
                    alpha += a;
                }
            }
            rgb *= perPixel;
            alpha *= perPixel;
            // Turns the premultiplied average back into straight colour. If half the samples are
            // solid at 0.8, rgb is 0.4 and alpha 0.5, which gives 0.8 again, so edges do not
            // darken.
            const Vec3 straight = alpha > 0.0f ? rgb / alpha : Vec3(0.0f);
            uint8_t* out = &image.pixels[static_cast<size_t>((py * image.width + px) * 4)];
            for (int k = 0; k < 3; ++k) {
                out[k] = static_cast<uint8_t>(std::clamp(straight[k], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
            out[3] = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return image;
}

}  // namespace wb::ui
