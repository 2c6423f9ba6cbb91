#include "game/util/SpawnOnceGameobject.h"

#include "engine/Engine.h"

namespace wb {

void SpawnOnceGameobject::Start() {
    if (isSpawned) {
        return;
    }
    isSpawned = true;
    for (const TemplatePtr& prefab : settings.prefabs) {
        if (prefab) {
            Instantiate(*prefab);  // plainly, at the template's own pose, without a parent
        }
    }
}

}  // namespace wb
