/*
 * Holds the loading scene for a pause before requesting the target scene; Start records the time
 * from which Progress computes the bar until the routine sets loading_.
 */
#include "game/core/LoadingMgr.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessClock.h"

namespace wb {

void LoadingMgr::Start() {
    static bool firstFrameLogged = false;
    if (!firstFrameLogged) {
        firstFrameLogged = true;
        Log::Info("First frame in " + std::to_string(MillisecondsSinceProcessStart()) + " ms");
    }
    if (targetSceneName.empty()) {
        targetSceneName = "Home";
    }
    startedAt_ = Time().time;
    StartRoutine(ieLoadScene());
}

Routine LoadingMgr::ieLoadScene() {
    co_await WaitSeconds{settings.timeFakeLoading};
    loading_ = true;
    // Stamped before the request, because GameMgr::Start subtracts it to log how long the home
    // scene took.
    loadStartedSeconds = SecondsSinceProcessStart();
    SceneManager::LoadSceneAsync(targetSceneName);
}

float LoadingMgr::Progress() const {
    if (settings.timeFakeLoading <= 0.0f) {
        return loading_ ? 1.0f : 0.0f;
    }
    // The pause fills most of the bar; the last stretch is the load itself.
    const float waited = static_cast<float>(Time().time - startedAt_) / settings.timeFakeLoading;
    // Halfway through a 0.6 s pause waited is 0.5, so the bar shows 0.45.
    return loading_ ? 1.0f : std::clamp(waited * 0.9f, 0.0f, 0.9f);
}

}  // namespace wb
