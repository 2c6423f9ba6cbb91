#include "game/weapons/LaserController.h"

#include "engine/render/LineRenderer.h"

namespace wb {

void LaserController::SetLaserToPos(Vec3 targetPos, float addition_z_pos) {
    Node& node = GetNode();
    if (settings.isLookTotarget) {
        node.SetForward(targetPos - node.Position());
    }
    // A target behind the node gives a negative length: the beam is drawn backwards along z.
    const float z = node.InverseTransformPoint(targetPos).z + addition_z_pos;
    for (const ComponentRef<LineRenderer>& line : settings.linesRender) {
        if (LineRenderer* renderer = line.Get()) {
            renderer->SetPosition(1, Vec3(0.0f, 0.0f, z));
        }
    }
    if (Node* end = settings.endLaser.Get()) {
        end->localPosition = Vec3(0.0f, 0.0f, z);
    }
}

}  // namespace wb
