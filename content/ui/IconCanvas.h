#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

namespace wb::ui {

/// A small RGBA picture drawn from shapes with anti-aliased edges (each shape's signed distance in
/// pixels gives its coverage), for the list icons. Coordinates are pixels, y down, like the rows.
class IconCanvas {
  public:
    explicit IconCanvas(int size);

    /// A dark rim `outline` pixels wide is laid under every later fill while set (0: none), so shapes read
    /// against any background.
    void SetOutline(float pixels, Color color = Color(0.03f, 0.04f, 0.08f, 1.0f));

    void Circle(Vec2 centre, float radius, Color color);
    void Ellipse(Vec2 centre, Vec2 radii, Color color);
    /// A segment with round ends.
    void Capsule(Vec2 a, Vec2 b, float radius, Color color);
    /// A closed polygon (any shape; its edges may not cross).
    void Polygon(std::span<const Vec2> points, Color color);
    void Ring(Vec2 centre, float radius, float width, Color color);
    /// A soft additive glow that falls off to nothing at `radius`.
    void Glow(Vec2 centre, float radius, Color color);

    std::shared_ptr<Sprite> ToSprite(std::string name) const;

  private:
    template <class Distance>
    void Fill(UiRectF bounds, Color color, const Distance& distance);
    void Blend(int x, int y, Color color, float coverage);

    int size_;
    std::vector<Color> pixels_;
    float outline_ = 0.0f;
    Color outlineColor_{0.0f};
};

/// Points turned by `degrees` about `pivot` (clockwise on screen, as y runs down).
std::vector<Vec2> Turned(std::span<const Vec2> points, Vec2 pivot, float degrees);

}  // namespace wb::ui
