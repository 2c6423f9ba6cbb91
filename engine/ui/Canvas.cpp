/*
 * Converts the screen size into canvas units through one scale factor, pixels per unit, taken from
 * the screen height, and keeps the canvas registered with the event system while it is enabled.
 */
#include "engine/ui/Canvas.h"

#include "engine/ui/EventSystem.h"

namespace wb {

void Canvas::OnEnable() {
    EventSystem::Get().Register(*this);
}

void Canvas::OnDisable() {
    // Find rather than Get: a canvas may be disabled when no event system is left.
    if (EventSystem* system = EventSystem::Find()) {
        system->Unregister(*this);
    }
}

float Canvas::ScaleFactor() const {
    const Vec2 screen = EventSystem::Get().ScreenSize();
    return settings.referenceHeight > 0.0f ? screen.y / settings.referenceHeight : 1.0f;
}

Vec2 Canvas::SizeUnits() const {
    const Vec2 screen = EventSystem::Get().ScreenSize();
    const float scale = ScaleFactor();
    return scale > 0.0f ? screen / scale : Vec2(0.0f);
}

UiRectF Canvas::SafeAreaUnits() const {
    const PixelRect safe = EventSystem::Get().SafeArea();
    const float scale = ScaleFactor();
    if (scale <= 0.0f) {
        return {};
    }
    return {safe.x / scale, safe.y / scale, safe.XMax() / scale, safe.YMax() / scale};
}

}  // namespace wb
