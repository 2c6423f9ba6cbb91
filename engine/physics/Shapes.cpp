/*
 * Answers distance, ray, sweep and bounds queries for spheres, boxes and capsules, and draws their
 * outlines. Distance runs GJK on the bare cores through CoreDistance, which grows a simplex from
 * Support points and shrinks it with the Solve functions, and then takes the radii off the result.
 * Sweep calls Distance again and again at poses from Interpolate, stepping time forward until the
 * gap closes or can no longer close. RayCast works apart from GJK, with a closed-form test for
 * each kind. The functions keep no state between calls.
 */
#include "engine/physics/Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/DebugDraw.h"

namespace wb::physics {
namespace {

// Any index other than 0 or 2 gives the up axis, which matches the default capsule axis of 1.
Vec3 AxisVector(int axis) {
    return axis == 0 ? kRight : (axis == 2 ? kForward : kUp);
}

/// Farthest point of the shape's core in direction `d`.
Vec3 Support(const WorldShape& s, Vec3 d) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return s.centre;
        case ShapeKind::Capsule: {
            const Vec3 ax = s.SegmentAxis();
            return s.centre + (glm::dot(d, ax) >= 0.0f ? s.halfHeight : -s.halfHeight) * ax;
        }
        case ShapeKind::Box: {
            // The direction is taken into box space, where the farthest corner follows from the
            // sign of each component alone. A component of zero picks the positive side, so the
            // answer is still a real corner.
            const Vec3 local = glm::inverse(s.rotation) * d;
            const Vec3 corner{local.x >= 0.0f ? s.halfExtents.x : -s.halfExtents.x,
                              local.y >= 0.0f ? s.halfExtents.y : -s.halfExtents.y,
                              local.z >= 0.0f ? s.halfExtents.z : -s.halfExtents.z};
            return s.centre + s.rotation * corner;
        }
    }
    return s.centre;
}

// --- GJK (Gilbert-Johnson-Keerthi) distance between two convex cores, with the closest point of each
// simplex found by Voronoi-region tests (Ericson, Real-Time Collision Detection, 5.1.5 and 9.5). ---

struct SimplexVertex {
    // The point of the difference shape A - B. The cores overlap exactly when that shape contains
    // the origin, so the solvers below look at w only.
    Vec3 w;  // a - b
    Vec3 a;
    Vec3 b;
};

// One to four vertices with weights that sum to 1 once solved. The same weights applied to w, a
// and b give the closest point of the difference and the matching point on each core.
struct Simplex {
    std::array<SimplexVertex, 4> v;
    std::array<float, 4> lambda{};
    int count = 0;

    void Keep(std::initializer_list<std::pair<int, float>> kept) {
        // Built in fresh arrays, because a kept vertex may move to a slot whose old content is
        // still to be read.
        std::array<SimplexVertex, 4> nv;
        std::array<float, 4> nl{};
        int n = 0;
        for (const auto& [index, weight] : kept) {
            nv[static_cast<size_t>(n)] = v[static_cast<size_t>(index)];
            nl[static_cast<size_t>(n)] = weight;
            ++n;
        }
        v = nv;
        lambda = nl;
        count = n;
    }
    Vec3 Closest() const {
        Vec3 p{0.0f};
        for (int i = 0; i < count; ++i) {
            p += lambda[static_cast<size_t>(i)] * v[static_cast<size_t>(i)].w;
        }
        return p;
    }
};

void SolveSegment(Simplex& s, int i0, int i1) {
    const Vec3 a = s.v[static_cast<size_t>(i0)].w;
    const Vec3 ab = s.v[static_cast<size_t>(i1)].w - a;
    const float len2 = glm::dot(ab, ab);
    // Projects the origin onto the line as a fraction of the segment. For a = (-1, 1, 0) and b =
    // (3, 1, 0) this is 4 / 16 = 0.25, so the weights are 0.75 and 0.25 and the closest point is
    // (0, 1, 0). Coincident ends give 0, which keeps i0.
    const float t = len2 > 0.0f ? -glm::dot(a, ab) / len2 : 0.0f;
    if (t <= 0.0f) {
        s.Keep({{i0, 1.0f}});
    } else if (t >= 1.0f) {
        s.Keep({{i1, 1.0f}});
    } else {
        s.Keep({{i0, 1.0f - t}, {i1, t}});
    }
}

/// Closest point of triangle (i0, i1, i2) to the origin; returns its squared distance and leaves the
/// reduced simplex in `out`.
float SolveTriangle(const Simplex& in, int i0, int i1, int i2, Simplex& out) {
    // Keep picks vertices by index from the simplex it is called on, so `out` must begin as a full
    // copy of `in`. Each path below then calls Keep once at most before the closest point is read.
    out = in;
    const Vec3 a = in.v[static_cast<size_t>(i0)].w;
    const Vec3 b = in.v[static_cast<size_t>(i1)].w;
    const Vec3 c = in.v[static_cast<size_t>(i2)].w;
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const float d1 = glm::dot(ab, -a);
    const float d2 = glm::dot(ac, -a);
    // The origin lies behind the corner i0 along both edges, so that corner is closest. The later
    // tests do the same for the other corners and for the edges, and what is left is the interior.
    if (d1 <= 0.0f && d2 <= 0.0f) {
        out.Keep({{i0, 1.0f}});
    } else {
        const float d3 = glm::dot(ab, -b);
        const float d4 = glm::dot(ac, -b);
        // vc, vb and va are the unscaled barycentric weights of i2, i1 and i0. One that is zero or
        // negative puts the origin's projection on or beyond the edge opposite that vertex.
        const float vc = d1 * d4 - d3 * d2;
        const float d5 = glm::dot(ab, -c);
        const float d6 = glm::dot(ac, -c);
        const float vb = d5 * d2 - d1 * d6;
        const float va = d3 * d6 - d5 * d4;
        if (d3 >= 0.0f && d4 <= d3) {
            out.Keep({{i1, 1.0f}});
        } else if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
            const float t = d1 / (d1 - d3);
            out.Keep({{i0, 1.0f - t}, {i1, t}});
        } else if (d6 >= 0.0f && d5 <= d6) {
            out.Keep({{i2, 1.0f}});
        } else if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
            const float t = d2 / (d2 - d6);
            out.Keep({{i0, 1.0f - t}, {i2, t}});
        } else if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) {
            const float t = (d4 - d3) / ((d4 - d3) + (d5 - d6));
            out.Keep({{i1, 1.0f - t}, {i2, t}});
        } else {
            const float sum = va + vb + vc;
            // The sum is the squared length of the face normal, so a near-zero value means the
            // three points are almost in line and dividing by it would blow up the weights.
            if (std::abs(sum) < 1e-30f) {
                SolveSegment(out, i0, i1);  // degenerate triangle
            } else {
                // Example: (-1, -1, 1), (3, -1, 1) and (-1, 3, 1) give va = 128, vb = 64 and vc =
                // 64. The weights become 0.5, 0.25 and 0.25, and the closest point is (0, 0, 1).
                const float v = vb / sum;
                const float w = vc / sum;
                out.Keep({{i0, 1.0f - v - w}, {i1, v}, {i2, w}});
            }
        }
    }
    const Vec3 p = out.Closest();
    return glm::dot(p, p);
}

/// Reduces a tetrahedron; returns false when the origin lies inside it.
bool SolveTetrahedron(Simplex& s) {
    // The first three indices of a row form a face and the fourth is the vertex opposite it.
    static constexpr std::array<std::array<int, 4>, 4> kFaces{
        {{0, 1, 2, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {1, 3, 2, 0}}};
    float best = std::numeric_limits<float>::max();
    Simplex bestSimplex;
    bool outside = false;
    for (const auto& f : kFaces) {
        const Vec3 a = s.v[static_cast<size_t>(f[0])].w;
        const Vec3 n = glm::cross(s.v[static_cast<size_t>(f[1])].w - a, s.v[static_cast<size_t>(f[2])].w - a);
        const float sideOrigin = glm::dot(-a, n);
        const float sideOther = glm::dot(s.v[static_cast<size_t>(f[3])].w - a, n);
        // A face matters when the origin and the opposite vertex lie on different sides of it. A
        // flat tetrahedron has no usable inside, so its faces are tried as well, which keeps it
        // from being reported as an overlap.
        if (sideOrigin * sideOther < 0.0f || std::abs(sideOther) < 1e-12f) {
            outside = true;
            Simplex candidate;
            const float d2 = SolveTriangle(s, f[0], f[1], f[2], candidate);
            if (d2 < best) {
                best = d2;
                bestSimplex = candidate;
            }
        }
    }
    if (!outside) {
        return false;
    }
    // The winner is a reduced triangle, so at most three vertices remain and the caller has a free
    // slot for the next one.
    s = bestSimplex;
    return true;
}

/// Distance between the cores; false when they overlap.
bool CoreDistance(const WorldShape& a, const WorldShape& b, Vec3& pa, Vec3& pb) {
    Simplex simplex;
    Vec3 v = a.centre - b.centre;
    // Coinciding centres give no search direction, so an arbitrary one starts the loop.
    if (glm::dot(v, v) < 1e-12f) {
        v = kRight;
    }
    for (int iter = 0; iter < 48; ++iter) {
        // Going against v in A and along v in B gives the point of A - B that lies farthest toward
        // the origin.
        const SimplexVertex sv{Support(a, -v) - Support(b, v), Support(a, -v), Support(b, v)};
        const float vv = glm::dot(v, v);
        bool duplicate = false;
        for (int i = 0; i < simplex.count; ++i) {
            duplicate = duplicate || glm::dot(simplex.v[static_cast<size_t>(i)].w - sv.w,
                                              simplex.v[static_cast<size_t>(i)].w - sv.w) < 1e-14f;
        }
        // v·w / |v| is a lower bound on the distance and |v| an upper one, so the search ends when
        // the two nearly meet. A repeated vertex means the same thing and would also make the
        // simplex degenerate. The first pass skips the test, as v is then only a guess and no
        // weights exist yet.
        if (simplex.count > 0 && (duplicate || vv - glm::dot(v, sv.w) <= 1e-6f * vv)) {
            break;  // no more progress toward the origin
        }
        simplex.v[static_cast<size_t>(simplex.count++)] = sv;
        switch (simplex.count) {
            case 1:
                simplex.lambda[0] = 1.0f;
                break;
            case 2:
                SolveSegment(simplex, 0, 1);
                break;
            case 3: {
                Simplex reduced;
                SolveTriangle(simplex, 0, 1, 2, reduced);
                simplex = reduced;
                break;
            }
            default:
                if (!SolveTetrahedron(simplex)) {
                    return false;
                }
                break;
        }
        v = simplex.Closest();
        // Here the closest point is within 1e-6 of the origin, so the cores touch and v is too
        // short to serve as a direction.
        if (glm::dot(v, v) < 1e-12f) {
            return false;
        }
    }
    pa = Vec3{0.0f};
    pb = Vec3{0.0f};
    for (int i = 0; i < simplex.count; ++i) {
        // Since each w is a - b, mixing a and b with the same weights gives two core points whose
        // difference is v.
        pa += simplex.lambda[static_cast<size_t>(i)] * simplex.v[static_cast<size_t>(i)].a;
        pb += simplex.lambda[static_cast<size_t>(i)] * simplex.v[static_cast<size_t>(i)].b;
    }
    return true;
}

float QuatAngleRadians(Quat a, Quat b) {
    // A quaternion and its negative are the same rotation, hence the absolute value, which yields
    // the shorter turn. The cap at 1 guards acos against rounding, which would otherwise produce
    // NaN.
    const float d = std::min(1.0f, std::abs(glm::dot(a, b)));
    return 2.0f * std::acos(d);
}

std::optional<RayHitInfo> RaySphere(Vec3 c, float r, Vec3 o, Vec3 d, float maxDistance, bool allowInside) {
    const Vec3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0.0f && !allowInside) {
        return std::nullopt;
    }
    const float disc = b * b - cc;
    if (disc < 0.0f) {
        return std::nullopt;
    }
    // The smaller root is the entry point, assuming d has unit length. From (-3, 0, 0) along +x at
    // a unit ball on the origin, b = -3 and cc = 8, so t = 3 - 1 = 2. A start within the ball
    // makes this root negative, which the next test drops.
    const float t = -b - std::sqrt(disc);
    if (t < 0.0f || t > maxDistance) {
        return std::nullopt;
    }
    const Vec3 p = o + d * t;
    return RayHitInfo{t, p, SafeNormalize(p - c)};
}

}  // namespace

Vec3 WorldShape::SegmentAxis() const {
    return rotation * AxisVector(axis);
}

float WorldShape::CoreExtent() const {
    switch (kind) {
        case ShapeKind::Sphere:
            return 0.0f;
        case ShapeKind::Capsule:
            return halfHeight;
        case ShapeKind::Box:
            // The distance to a corner, the core point that a rotation moves farthest: half
            // extents (1, 2, 2) give 3.
            return glm::length(halfExtents);
    }
    return 0.0f;
}

WorldShape Interpolate(const WorldShape& a, const WorldShape& b, float t) {
    if (t <= 0.0f) {
        return a;
    }
    if (t >= 1.0f) {
        return b;
    }
    // The kind and axis are not blended but taken from b, so both poses must describe the same
    // sort of shape.
    WorldShape s = b;
    s.centre = Lerp(a.centre, b.centre, t);
    s.rotation = glm::slerp(a.rotation, b.rotation, t);
    s.halfExtents = Lerp(a.halfExtents, b.halfExtents, t);
    s.radius = Lerp(a.radius, b.radius, t);
    s.halfHeight = Lerp(a.halfHeight, b.halfHeight, t);
    return s;
}

Aabb Bounds(const WorldShape& s) {
    Vec3 extent{s.radius};
    if (s.kind == ShapeKind::Capsule) {
        // Only the core segment needs projecting on the world axes; the radius reaches equally far
        // in every direction and is already in `extent`.
        extent += glm::abs(s.SegmentAxis()) * s.halfHeight;
    } else if (s.kind == ShapeKind::Box) {
        const Mat3 r = glm::mat3_cast(s.rotation);
        for (int i = 0; i < 3; ++i) {
            // Column i is the box's own axis i in world space, and the absolute values add up its
            // reach. A unit half-extent cube turned 45 degrees about y reaches about 1.414 along x
            // and z.
            extent += glm::abs(r[i]) * s.halfExtents[i];
        }
    }
    return {s.centre - extent, s.centre + extent};
}

ShapeDistance Distance(const WorldShape& a, const WorldShape& b) {
    ShapeDistance out;
    Vec3 pa;
    Vec3 pb;
    if (CoreDistance(a, b, pa, pb)) {
        const Vec3 delta = pb - pa;
        const float len = glm::length(delta);
        // A gap this small cannot be divided into a dependable normal, so it falls through to the
        // rough answer below.
        if (len > 1e-7f) {
            out.normal = delta / len;
            // Negative when the radii overlap although the cores do not: radii 1 and 2 with cores
            // 2.5 apart give -0.5. The normal still comes from the closest points in that case.
            out.distance = len - a.radius - b.radius;
            out.pointA = pa + out.normal * a.radius;
            out.pointB = pb - out.normal * b.radius;
            return out;
        }
    }
    // The cores overlap (deep penetration): a rough answer from the centres is enough to push apart.
    const Vec3 delta = b.centre - a.centre;
    out.normal = glm::dot(delta, delta) > 1e-12f ? glm::normalize(delta) : kUp;
    // Deeper than the branch above can report for the same radii, and the extra 1e-3 keeps it
    // negative for two boxes with zero radius.
    out.distance = -(a.radius + b.radius + 1e-3f);
    out.pointA = out.pointB = (a.centre + b.centre) * 0.5f;
    return out;
}

std::optional<RayHitInfo> RayCast(const WorldShape& s, Vec3 o, Vec3 d, float maxDistance) {
    if (s.kind != ShapeKind::Sphere) {
        // Most rays miss: a test against the bounding sphere settles those cheaply.
        const float r = s.BoundingRadius();
        const Vec3 oc = o - s.centre;
        const float b = glm::dot(oc, d);
        const float disc = b * b - (glm::dot(oc, oc) - r * r);
        // Rejects in turn a line that misses the sphere, a sphere wholly behind the origin, and
        // one that begins past maxDistance.
        if (disc < 0.0f || -b + std::sqrt(disc) < 0.0f || -b - std::sqrt(disc) > maxDistance) {
            return std::nullopt;
        }
    }
    switch (s.kind) {
        case ShapeKind::Sphere:
            return RaySphere(s.centre, s.radius, o, d, maxDistance, false);
        case ShapeKind::Box: {
            const Quat inv = glm::inverse(s.rotation);
            // Turning the ray into box space keeps lengths unchanged, so distances found there
            // hold in the world as well.
            const Vec3 lo = inv * (o - s.centre);
            const Vec3 ld = inv * d;
            const Vec3 he = s.halfExtents;
            if (std::abs(lo.x) < he.x && std::abs(lo.y) < he.y && std::abs(lo.z) < he.z) {
                return std::nullopt;
            }
            // The clip range is left unbounded so that `enter` is the true entry, negative when it
            // lies behind the start, and not a clamped limit.
            const std::optional<RayBoxSpan> span = ClipRayToBox(
                lo, ld, -he, he, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
            if (!span || span->enter < 0.0f || span->enter > maxDistance) {
                return std::nullopt;
            }
            Vec3 ln{0.0f};
            // The hit face is the one on the axis entered last. Entering from its low side means
            // the outward normal points down that axis.
            ln[span->enterAxis] = span->enterLow ? -1.0f : 1.0f;
            return RayHitInfo{span->enter, o + d * span->enter, s.rotation * ln};
        }
        case ShapeKind::Capsule: {
            const Vec3 ax = s.SegmentAxis();
            const Vec3 p0 = s.centre - ax * s.halfHeight;
            const float len = 2.0f * s.halfHeight;
            const Vec3 oc = o - p0;
            const float along = std::clamp(glm::dot(oc, ax), 0.0f, len);
            const Vec3 nearest = p0 + ax * along;
            // The start is within the capsule when it is nearer than the radius to the closest
            // point of the core segment.
            if (glm::dot(o - nearest, o - nearest) < s.radius * s.radius) {
                return std::nullopt;
            }
            std::optional<RayHitInfo> best;
            // With the parts along the axis removed, the side becomes a circle in a plane. dPerp
            // is shorter than unit length unless the ray crosses at a right angle, so the
            // quadratic keeps its qa term.
            const Vec3 dPerp = d - glm::dot(d, ax) * ax;
            const Vec3 oPerp = oc - glm::dot(oc, ax) * ax;
            const float qa = glm::dot(dPerp, dPerp);
            // A ray parallel to the axis cannot enter through the side, so only the end balls are
            // tried.
            if (qa > 1e-12f) {
                const float qb = glm::dot(oPerp, dPerp);
                const float qc = glm::dot(oPerp, oPerp) - s.radius * s.radius;
                const float disc = qb * qb - qa * qc;
                if (disc >= 0.0f) {
                    const float t = (-qb - std::sqrt(disc)) / qa;
                    const float axial = glm::dot(oc + d * t, ax);
                    // The quadratic describes an endless cylinder; this range keeps the stretch
                    // between the two end centres.
                    if (t >= 0.0f && t <= maxDistance && axial >= 0.0f && axial <= len) {
                        const Vec3 p = o + d * t;
                        best = RayHitInfo{t, p, SafeNormalize(p - (p0 + ax * axial))};
                    }
                }
            }
            // The end balls are tested whole. Taking the nearest hit discards those on the halves
            // buried in the cylinder, because the ray meets the true surface sooner.
            for (const Vec3 end : {p0, p0 + ax * len}) {
                if (auto hit = RaySphere(end, s.radius, o, d, maxDistance, true);
                    hit && (!best || hit->distance < best->distance)) {
                    best = hit;
                }
            }
            return best;
        }
    }
    return std::nullopt;
}

std::optional<SweepResult> Sweep(const WorldShape& aFrom, const WorldShape& aTo, const WorldShape& bFrom,
                                 const WorldShape& bTo, float t0, float t1, float touchDistance) {
    // Conservative advancement: never step further than the gap divided by the fastest closing speed of
    // any point, so the first touch cannot be stepped over.
    const Vec3 relative = (aTo.centre - aFrom.centre) - (bTo.centre - bFrom.centre);
    // The farthest any core point can travel by turning, as arc length. The radius is left out
    // because a round skin does not move when it spins about its core point.
    const float spinA =
        QuatAngleRadians(aFrom.rotation, aTo.rotation) * std::max(aFrom.CoreExtent(), aTo.CoreExtent());
    const float spinB =
        QuatAngleRadians(bFrom.rotation, bTo.rotation) * std::max(bFrom.CoreExtent(), bTo.CoreExtent());
    float t = t0;
    for (int iter = 0; iter < 64; ++iter) {
        const WorldShape a = Interpolate(aFrom, aTo, t);
        const WorldShape b = Interpolate(bFrom, bTo, t);
        const ShapeDistance d = Distance(a, b);
        if (d.distance <= touchDistance) {
            return SweepResult{t, d};
        }
        // The normal points from a to b, so a positive product means the shapes are closing. A
        // bound near zero means the gap along this normal cannot shrink for the rest of the
        // motion.
        const float bound = glm::dot(relative, d.normal) + spinA + spinB;
        if (bound <= 1e-7f) {
            return std::nullopt;
        }
        // Aiming at half the touch distance lets a step land inside the threshold instead of
        // creeping up to it. With a gap of 1, a touch distance of 0.02 and a bound of 4, t grows
        // by 0.2475, which leaves at least 0.01.
        t += (d.distance - touchDistance * 0.5f) / bound;
        if (t > t1) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

namespace {

/// Three great circles of a ball, in the shape's own axes.
void DrawBall(DebugDraw& draw, Vec3 centre, Quat rotation, float radius, Color color) {
    constexpr int kSegments = 16;
    const Vec3 axes[3] = {rotation * kRight, rotation * kUp, rotation * kForward};
    for (int plane = 0; plane < 3; ++plane) {
        const Vec3 u = axes[plane] * radius;
        const Vec3 v = axes[(plane + 1) % 3] * radius;
        Vec3 previous = centre + u;
        // The last step reaches a full turn, which closes the circle on its starting point.
        for (int i = 1; i <= kSegments; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kSegments;
            const Vec3 next = centre + u * std::cos(a) + v * std::sin(a);
            draw.Line(previous, next, color);
            previous = next;
        }
    }
}

}  // namespace

void DrawShape(DebugDraw& draw, const WorldShape& s, Color color) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            DrawBall(draw, s.centre, s.rotation, s.radius, color);
            break;
        case ShapeKind::Capsule: {
            const Vec3 axis = s.SegmentAxis() * s.halfHeight;
            DrawBall(draw, s.centre + axis, s.rotation, s.radius, color);
            DrawBall(draw, s.centre - axis, s.rotation, s.radius, color);
            // The two local axes after the capsule's own, wrapping round, are both perpendicular
            // to it: axis 1 uses z and x.
            const Vec3 side = s.rotation * AxisVector((s.axis + 1) % 3) * s.radius;
            const Vec3 other = s.rotation * AxisVector((s.axis + 2) % 3) * s.radius;
            for (const Vec3 offset : {side, -side, other, -other}) {
                draw.Line(s.centre - axis + offset, s.centre + axis + offset, color);
            }
            break;
        }
        case ShapeKind::Box: {
            // The three low bits of the index choose the sign on x, y and z, so corner 5 is (+x,
            // -y, +z).
            const auto corner = [&s](int i) {
                const Vec3 half = s.halfExtents + Vec3(s.radius);
                const Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                 (i & 4) ? half.z : -half.z);
                return s.centre + s.rotation * local;
            };
            for (int i = 0; i < 8; ++i) {
                for (const int bit : {1, 2, 4}) {
                    // An edge joins two corners that differ in one bit. Starting only from the
                    // corner where the bit is clear draws each of the 12 edges once.
                    if ((i & bit) == 0) {
                        draw.Line(corner(i), corner(i | bit), color);
                    }
                }
            }
            break;
        }
    }
}

}  // namespace wb::physics
