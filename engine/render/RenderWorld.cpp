#include "engine/render/RenderWorld.h"

namespace wb {

RenderWorld& RenderWorld::Get() {
    static RenderWorld world;
    return world;
}

int RenderWorld::AddBeforeRender(std::function<void()> callback) {
    beforeRender_.push_back(Hook{nextHook_, std::move(callback)});
    return nextHook_++;
}

void RenderWorld::RemoveBeforeRender(int id) {
    std::erase_if(beforeRender_, [id](const Hook& h) { return h.id == id; });
}

void RenderWorld::RunBeforeRender() {
    const auto hooks = beforeRender_;
    for (const Hook& hook : hooks) {
        hook.callback();
    }
}

}  // namespace wb
