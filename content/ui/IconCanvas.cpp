/*
 * Paints small icons in software and turns them into sprites. Most shapes hand Fill a box and a
 * signed distance function, negative inside; Fill turns distance into soft-edged coverage and
 * Blend lays the colour over what is there. Glow goes to Blend directly. Later shapes cover
 * earlier ones, so the order of calls matters, and ToSprite copies the result out at the end.
 */
#include "content/ui/IconCanvas.h"

#include <algorithm>
#include <cmath>

namespace wb::ui {

namespace {

float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    // The clamp keeps the nearest point on the segment. The small minimum avoids a division by
    // zero when both ends coincide; the result is then the distance to `a`.
    const float t = glm::clamp(glm::dot(p - a, ab) / glm::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + t * ab));
}

UiRectF Around(Vec2 centre, Vec2 reach) {
    return {centre.x - reach.x, centre.y - reach.y, centre.x + reach.x, centre.y + reach.y};
}

}  // namespace

IconCanvas::IconCanvas(int size) : size_(size), pixels_(static_cast<size_t>(size * size), Color(0.0f)) {}

// Applies to the shapes drawn afterwards, until it is set again; 0 turns the outline off.
void IconCanvas::SetOutline(float pixels, Color color) {
    outline_ = pixels;
    outlineColor_ = color;
}

void IconCanvas::Blend(int x, int y, Color color, float coverage) {
    Color& dst = pixels_[static_cast<size_t>(y * size_ + x)];
    const float a = color.w * coverage;
    const float outA = a + dst.w * (1.0f - a);
    if (outA <= 0.0f) {
        return;
    }
    const Vec3 rgb = (Vec3(color) * a + Vec3(dst) * dst.w * (1.0f - a)) / outA;
    dst = Color(rgb, outA);
}

template <class Distance>
void IconCanvas::Fill(UiRectF bounds, Color color, const Distance& distance) {
    // Room for the outline and the soft edge, which reach outside the shape's own box.
    const float pad = outline_ + 1.5f;
    const int x0 = std::max(0, static_cast<int>(std::floor(bounds.xMin - pad)));
    const int y0 = std::max(0, static_cast<int>(std::floor(bounds.yMin - pad)));
    const int x1 = std::min(size_ - 1, static_cast<int>(std::ceil(bounds.xMax + pad)));
    const int y1 = std::min(size_ - 1, static_cast<int>(std::ceil(bounds.yMax + pad)));
    // Pass 0 paints the shape grown by the outline's width, pass 1 the shape itself on top.
    // Without an outline only pass 1 runs.
    for (int pass = outline_ > 0.0f ? 0 : 1; pass < 2; ++pass) {
        const float grow = pass == 0 ? outline_ : 0.0f;
        const Color c = pass == 0 ? outlineColor_ : color;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float d =
                    distance(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)) - grow;
                // A pixel whose centre is on the edge gets 0.5; half a pixel further in it is
                // full, half a pixel further out empty.
                const float coverage = glm::clamp(0.5f - d, 0.0f, 1.0f);
                if (coverage > 0.0f) {
                    Blend(x, y, c, coverage);
                }
            }
        }
    }
}

void IconCanvas::Circle(Vec2 centre, float radius, Color color) {
    Fill(Around(centre, Vec2(radius)), color, [=](Vec2 p) { return glm::length(p - centre) - radius; });
}

void IconCanvas::Ellipse(Vec2 centre, Vec2 radii, Color color) {
    // The distance of the scaled circle, corrected by the gradient: close enough at icon sizes.
    Fill(Around(centre, radii), color, [=](Vec2 p) {
        const Vec2 q = (p - centre) / radii;
        const float k = glm::length(q);
        const float g = glm::length(q / radii);
        // With radii {10, 5}, a point 12 right of the centre has k = 1.2 and g = 0.12, giving 0.2
        // * 1.2 / 0.12 = 2. At the centre g is 0, so the smaller radius stands in.
        return g > 1e-6f ? (k - 1.0f) * k / g : -glm::min(radii.x, radii.y);
    });
}

void IconCanvas::Capsule(Vec2 a, Vec2 b, float radius, Color color) {
    const UiRectF box{glm::min(a.x, b.x) - radius, glm::min(a.y, b.y) - radius, glm::max(a.x, b.x) + radius,
                      glm::max(a.y, b.y) + radius};
    Fill(box, color, [=](Vec2 p) { return SegmentDistance(p, a, b) - radius; });
}

void IconCanvas::Polygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3) {
        return;
    }
    UiRectF box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec2 p : points) {
        box.xMin = glm::min(box.xMin, p.x);
        box.yMin = glm::min(box.yMin, p.y);
        box.xMax = glm::max(box.xMax, p.x);
        box.yMax = glm::max(box.yMax, p.y);
    }
    const std::vector<Vec2> pts(points.begin(), points.end());
    Fill(box, color, [pts](Vec2 p) {
        // Distance to the nearest edge, negative inside (even-odd crossings).
        float d = 1e9f;
        bool inside = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            d = glm::min(d, SegmentDistance(p, pts[j], pts[i]));
            // Comparing both ends the same way counts a shared corner once and skips level edges,
            // so the division never meets a zero height.
            if ((pts[i].y > p.y) != (pts[j].y > p.y) &&
                p.x < (pts[j].x - pts[i].x) * (p.y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
                inside = !inside;
            }
        }
        return inside ? -d : d;
    });
}

void IconCanvas::Ring(Vec2 centre, float radius, float width, Color color) {
    // `radius` is the middle of the band: 20 with a width of 4 paints from 18 to 22.
    Fill(Around(centre, Vec2(radius + width)), color,
         [=](Vec2 p) { return std::abs(glm::length(p - centre) - radius) - width * 0.5f; });
}

void IconCanvas::Glow(Vec2 centre, float radius, Color color) {
    const UiRectF box = Around(centre, Vec2(radius));
    const int x0 = std::max(0, static_cast<int>(box.xMin));
    const int y0 = std::max(0, static_cast<int>(box.yMin));
    const int x1 = std::min(size_ - 1, static_cast<int>(box.xMax));
    const int y1 = std::min(size_ - 1, static_cast<int>(box.yMax));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float r =
                glm::length(Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre);
            const float k = glm::clamp(1.0f - r / radius, 0.0f, 1.0f);
            if (k > 0.0f) {
                // Squaring softens the fall-off: halfway out a quarter of the colour's alpha is
                // left. At `radius` it reaches zero, so no padding is needed, and the outline is
                // not applied.
                Blend(x, y, color, k * k);
            }
        }
    }
}

std::shared_ptr<Sprite> IconCanvas::ToSprite(std::string name) const {
    auto image = std::make_shared<UiImage>();
    image->width = image->height = size_;
    image->pixels.resize(static_cast<size_t>(size_ * size_ * 4));
    for (size_t i = 0; i < pixels_.size(); ++i) {
        // Clamped first so that the conversion to bytes cannot wrap; 0.5 becomes 128.
        const Color c = glm::clamp(pixels_[i], Color(0.0f), Color(1.0f));
        for (int k = 0; k < 4; ++k) {
            image->pixels[i * 4 + static_cast<size_t>(k)] = static_cast<uint8_t>(std::lround(c[k] * 255.0f));
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->image = std::move(image);
    return sprite;
}

// Positive angles turn +x towards +y: {1, 0} turned by 90 about the origin becomes {0, 1}.
std::vector<Vec2> Turned(std::span<const Vec2> points, Vec2 pivot, float degrees) {
    const float r = glm::radians(degrees);
    const float c = std::cos(r);
    const float s = std::sin(r);
    std::vector<Vec2> out;
    out.reserve(points.size());
    for (const Vec2 p : points) {
        const Vec2 d = p - pivot;
        out.emplace_back(pivot.x + d.x * c - d.y * s, pivot.y + d.x * s + d.y * c);
    }
    return out;
}

}  // namespace wb::ui
