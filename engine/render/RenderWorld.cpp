/*
 * Keeps the callbacks that run before a render and those that draw over it, in the order they were
 * added, and passes the platform's screen size through. Both lists take ids from one counter, and
 * removing an unknown id does nothing.
 */
#include "engine/render/RenderWorld.h"

#include "engine/platform/Platform.h"

namespace wb {

RenderWorld::RenderWorld(const Platform& platform) : platform_(platform) {}

Vec2 RenderWorld::ScreenSize() const {
    return platform_.ScreenSize();
}

int RenderWorld::AddBeforeRender(std::function<void()> callback) {
    beforeRender_.push_back({nextHook_, std::move(callback)});
    return nextHook_++;
}

void RenderWorld::RemoveBeforeRender(int id) {
    std::erase_if(beforeRender_, [id](const auto& h) { return h.id == id; });
}

void RenderWorld::RunBeforeRender() {
    // Works on a copy, so a callback may add or remove hooks; the change counts from the next run.
    const auto hooks = beforeRender_;
    for (const auto& hook : hooks) {
        hook.callback();
    }
}

int RenderWorld::AddOverlay(std::function<void(int width, int height)> draw) {
    overlays_.push_back({nextHook_, std::move(draw)});
    return nextHook_++;
}

void RenderWorld::RemoveOverlay(int id) {
    std::erase_if(overlays_, [id](const auto& h) { return h.id == id; });
}

void RenderWorld::DrawOverlays(int width, int height) {
    const auto hooks = overlays_;
    for (const auto& hook : hooks) {
        hook.callback(width, height);
    }
}

}  // namespace wb
