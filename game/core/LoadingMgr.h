#pragma once

#include <string>

#include "engine/scene/Behaviour.h"

namespace wb {

/// The loading scene's behaviour: a short pause, then the asynchronous load of the scene that replaces it.
class LoadingMgr : public Cloneable<LoadingMgr, Behaviour> {
  public:
    /// The scene to open; "Home" when empty.
    static inline std::string targetSceneName;
    /// Real time (seconds since the process started) when the load of the target scene began.
    static inline double loadStartedSeconds = -1.0;

    struct Settings {
        float timeFakeLoading = 0.6f;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    LoadingMgr() = default;
    /// The copy has not started loading.
    LoadingMgr(const LoadingMgr& other) : Cloneable(other), settings(other.settings) {}

    void Start() override;
    /// How far the pause and the load have come, from 0 to 1 (for the loading screen's bar).
    float Progress() const;

  private:
    Routine ieLoadScene();
    double startedAt_ = 0.0;
    bool loading_ = false;
};

}  // namespace wb
