/*
 * Gathers coloured line segments and turns them into camera-facing quads. Line routes a segment to
 * the step ring between BeginFixedStep and EndFixedStep and to the frame ring otherwise; Point and
 * Box break down into Line calls. EndFrame empties the frame ring alone, so step segments are
 * drawn again until the next BeginFixedStep. BuildDebugQuads reads both rings through Count and At
 * and appends four vertices and six indices per segment.
 */
#include "engine/render/DebugLines.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace wb {

void DebugLines::Ring::Push(const DebugSegment& segment) {
    // Slots are appended only while the ring first fills; after a wrap or a Clear, which keeps the
    // vector, they are written over in place.
    if (next < segments.size()) {
        segments[next] = segment;
    } else {
        segments.push_back(segment);
    }
    next = (next + 1) % capacity;
    if (count < capacity) {
        ++count;
    } else {
        ++overwritten;
    }
}

const DebugSegment& DebugLines::Ring::At(size_t i) const {
    // Until the ring is full the oldest segment sits in slot 0, since Clear rewinds next; once
    // full it is the one about to be overwritten. With capacity 4 and 6 pushes, next is 2, so
    // At(0) reads slot 2, the third pushed.
    const size_t oldest = count < capacity ? 0 : next;
    return segments[(oldest + i) % capacity];
}

void DebugLines::Ring::Clear() {
    next = 0;
    count = 0;
    overwritten = 0;
}

DebugLines::DebugLines(size_t capacity) {
    frame_.capacity = std::max<size_t>(capacity, 1);
    step_.capacity = frame_.capacity;
}

void DebugLines::Line(Vec3 from, Vec3 to, Color color) {
    (inStep_ ? step_ : frame_).Push(DebugSegment{from, to, color});
}

void DebugLines::Point(Vec3 at, float sizeWorld, Color color) {
    const float h = 0.5f * sizeWorld;
    Line(at - Vec3(h, 0.0f, 0.0f), at + Vec3(h, 0.0f, 0.0f), color);
    Line(at - Vec3(0.0f, h, 0.0f), at + Vec3(0.0f, h, 0.0f), color);
    Line(at - Vec3(0.0f, 0.0f, h), at + Vec3(0.0f, 0.0f, h), color);
}

void DebugLines::Box(Vec3 min, Vec3 max, Color color) {
    const auto corner = [&](int i) {
        return Vec3((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    };
    // Each edge joins two corners that differ in one axis bit.
    for (int i = 0; i < 8; ++i) {
        for (const int bit : {1, 2, 4}) {
            // Starting only from the corner with the bit clear draws each edge once: 8 corners
            // times 3 axes, halved, is 12.
            if ((i & bit) == 0) {
                Line(corner(i), corner(i | bit), color);
            }
        }
    }
}

void DebugLines::BeginFixedStep() {
    step_.Clear();  // a new step replaces the last one's
    inStep_ = true;
}

void DebugLines::EndFixedStep() {
    inStep_ = false;
}

void DebugLines::EndFrame() {
    frame_.Clear();
}

void DebugLines::Clear() {
    frame_.Clear();
    step_.Clear();
    inStep_ = false;
}

const DebugSegment& DebugLines::At(size_t i) const {
    Expect(i < Count(), "DebugLines::At past the end");
    return i < step_.count ? step_.At(i) : frame_.At(i - step_.count);
}

void BuildDebugQuads(const DebugLines& lines, const DebugQuadView& view, DebugQuadBuffers& out) {
    out.positions.clear();
    out.uvs.clear();
    out.colors.clear();
    out.indices.clear();
    const size_t n = lines.Count();
    out.positions.reserve(n * 4);
    out.uvs.reserve(n * 4);
    out.colors.reserve(n * 4);
    out.indices.reserve(n * 6);
    const float halfPixels = 0.5f * view.widthPixels * view.worldPerPixelAtUnitDepth;
    // Width grows with depth so that it stays constant on screen: 2.5 pixels at 0.001 world units
    // each give a half width of 0.00125 at depth 1 and 0.0125 at depth 10. The near-depth floor
    // stops it from turning negative for ends behind the camera.
    const auto halfWidthAt = [&](Vec3 p) {
        return halfPixels * std::max(glm::dot(p - view.cameraPosition, view.cameraForward), view.nearDepth);
    };
    for (size_t i = 0; i < n; ++i) {
        const DebugSegment& s = lines.At(i);
        const Vec3 mid = 0.5f * (s.from + s.to);
        Vec3 side = SafeNormalize(glm::cross(s.to - s.from, view.cameraPosition - mid));
        if (side == Vec3(0.0f)) {
            // Seen end-on (or a zero-length segment): a small square still marks the spot.
            side = SafeNormalize(glm::cross(view.cameraForward, kUp));
            if (side == Vec3(0.0f)) {
                side = kRight;
            }
        }
        const Vec3 a = side * halfWidthAt(s.from);
        const Vec3 b = side * halfWidthAt(s.to);
        const auto base = static_cast<uint32_t>(out.positions.size());
        out.positions.insert(out.positions.end(), {s.from - a, s.from + a, s.to + b, s.to - b});
        out.uvs.insert(out.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
        out.colors.insert(out.colors.end(), {s.color, s.color, s.color, s.color});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

}  // namespace wb
