#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "content/automation/AutoplayDriver.h"
#include "content/automation/AutoplayPlanner.h"
#include "content/automation/AutoplaySummary.h"
#include "content/automation/AutoplayTask.h"
#include "content/automation/Script.h"

namespace wb {

class Engine;
struct AdNetworkSettings;

struct AutoplayOptions {
    /// Seconds of game time to play.
    double seconds = 60.0;
    uint32_t seed = 1;
    /// The pointer is the first finger (a phone platform), else the mouse.
    bool touch = false;
};

/// The game playing itself through its real screens for a while of game time: the planner picks what to
/// do a round at a time, the driver does it with pointer input, the summary watches and reports.
///
/// Call AfterFrame after every frame of the engine, from the first (the loading scene) on; stop when
/// Finished. Progress lines (one a minute of game time) and the summary line go to standard output.
class Autoplay {
  public:
    /// Where the autoplay's configuration requests go unless told otherwise: a loopback port where nothing
    /// listens, so that a run never reaches out and every run sees the same (built-in) configuration.
    static constexpr std::string_view kClosedConfigHost = "http://127.0.0.1:1";

    /// The simulated network as the autoplay runs it: loads fail now and then and a shown advertisement
    /// fails to show now and then, so that the retries run too; and the countdowns are short (2 s for an
    /// interstitial, 3 s for a rewarded video), so that the first round's three videos and its
    /// interstitials fit in its first minute beside ten weapons.
    static void ConfigureAdNetwork(AdNetworkSettings& settings);

    Autoplay(Engine& engine, InputScheduler schedule, AutoplayOptions options);
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    /// Watches the frame just run and queues the next frame's input.
    void AfterFrame();
    bool Finished() const;
    /// The summary line.
    std::string Summary() const { return summary_.Line(); }
    /// Whether any line was logged at error level.
    bool Failed() const { return summary_.Errors() > 0; }
    const AutoplaySummary& Watched() const { return summary_; }

  private:
    AutoplayTask PlayRounds();
    autoplay::Locks CurrentLocks() const;

    Engine& engine_;
    AutoplayOptions options_;
    autoplay::AutoplayPlanner planner_;
    AutoplayDriver driver_;
    AutoplaySummary summary_;
    // Last: its steps refer to the driver and the planner.
    AutoplayRunner runner_;
};

/// Points the configuration requests at `host` (scheme, host and port) once the game manager exists;
/// false while it does not yet.
bool PointConfigurationAt(std::string_view host);

}  // namespace wb
