/*
 * Enabled lights register in the render world's list, whose front entry is the main light;
 * disabling takes them out again.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb {

Light* Light::Main() {
    const auto& lights = RenderWorld::Get().lights;
    return lights.empty() ? nullptr : lights.front();
}

Vec3 Light::Direction() const {
    return GetNode().Forward();
}

void Light::OnEnable() {
    RenderWorld::Add(RenderWorld::Get().lights, this);
}
void Light::OnDisable() {
    RenderWorld::Remove(RenderWorld::Get().lights, this);
}

}  // namespace wb
