/*
 * Hooks a click sound onto the screen's buttons once, at Start, so a button added later stays
 * silent.
 */
#include "content/ui/ButtonTick.h"

#include "engine/scene/Node.h"
#include "engine/ui/Button.h"
#include "game/core/GameMgr.h"
#include "game/services/AudioMgr.h"

namespace wb {

void ButtonTick::Start() {
    for (Button* button : GetNode().GetComponentsInChildren<Button>(true)) {
        button->onClick.AddListener([] {
            // Looked up at click time, not captured at Start.
            if (GameMgr* game = GameMgr::instance; game != nullptr && game->audioMgr) {
                game->audioMgr->PlaySound("Sounds/button_tick", true);
            }
        });
    }
}

}  // namespace wb
