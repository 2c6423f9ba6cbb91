/*
 * Each frame sets the bar's width from the loading manager's progress and makes the glow breathe;
 * an absent reference is skipped.
 */
#include "content/scenes/LoadingScreen.h"

#include <cmath>

#include "engine/time/Time.h"
#include "engine/ui/UIRect.h"
#include "game/core/LoadingMgr.h"

namespace wb {

void LoadingScreen::Update() {
    // Without a loading manager the bar shows full.
    const float progress = settings.loading ? settings.loading->Progress() : 1.0f;
    if (UIRect* bar = settings.fill.Get()) {
        bar->SetWidth(settings.fullWidth * progress);
    }
    if (UIRect* halo = settings.glow.Get()) {
        const float pulse = 1.0f + 0.06f * std::sin(static_cast<float>(Time().unscaledTime) * 5.0f);
        halo->GetNode().localScale = Vec3(pulse, pulse, 1.0f);
    }
}

}  // namespace wb
