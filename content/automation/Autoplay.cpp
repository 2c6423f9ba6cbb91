/*
 * Runs an endless coroutine that asks the planner for a round of intents and has the driver carry
 * them out one by one. AfterFrame drives it: each call lets the summary observe the engine, then
 * steps the coroutine until the game time is used up. The planner, driver and summary share the
 * seed from the options.
 */
#include "content/automation/Autoplay.h"

#include <cstdio>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameDataMgr.h"
#include "game/core/GameMgr.h"
#include "game/services/RemoteConfigMgr.h"
#include "packages/ads/SimulatedAdNetwork.h"

namespace wb {

void Autoplay::ConfigureAdNetwork(AdNetworkSettings& settings) {
    settings.fillRate = 0.9;
    settings.displayFailureRate = 0.05;
    settings.interstitialCountdownSeconds = 2.0;
    settings.rewardedCountdownSeconds = 3.0;
}

bool PointConfigurationAt(std::string_view host) {
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->remoteConfigMgr) {
        return false;
    }
    game->remoteConfigMgr->settings.configHost = std::string(host);
    return true;
}

Autoplay::Autoplay(Engine& engine, InputScheduler schedule, AutoplayOptions options)
    : engine_(engine),
      options_(options),
      planner_(options.seed),
      driver_(engine, std::move(schedule), options.touch, options.seed),
      summary_(options.seed, options.seconds) {
    runner_.Start(PlayRounds());
}

// Needs the game manager and its data to exist; PlayRounds calls it only after WaitForHome.
// Entries beyond the shorter of the two lists keep their default.
autoplay::Locks Autoplay::CurrentLocks() const {
    autoplay::Locks locks;
    const GameDataMgr& data = *GameMgr::instance->gameDataMgr;
    for (size_t i = 0; i < locks.weapons.size() && i < data.dataWeapons.size(); ++i) {
        locks.weapons[i] = data.dataWeapons[i].isUnlockByAds;
    }
    for (size_t i = 0; i < locks.planets.size() && i < data.dataPlanets.size(); ++i) {
        locks.planets[i] = data.dataPlanets[i].isUnlockByAds;
    }
    return locks;
}

AutoplayTask Autoplay::PlayRounds() {
    co_await driver_.WaitForHome();
    // Has no exit of its own: play ends when AfterFrame stops stepping the runner.
    for (;;) {
        // Locks are read afresh each round, so the plan follows unlocks made in earlier ones.
        const std::vector<autoplay::Intent> round = planner_.NextRound(CurrentLocks());
        Log::Info("autoplay: round " + std::to_string(planner_.Rounds()) + ", " +
                  std::to_string(round.size()) + " steps, at " +
                  std::to_string(static_cast<long>(engine_.time.time)) + " s");
        for (const autoplay::Intent& intent : round) {
            // Time cut to tenths: 12.34 s gives 123, printed as 12 and 3.
            Log::Info("autoplay: " + std::to_string(static_cast<long>(engine_.time.time * 10.0) / 10) + "." +
                      std::to_string(static_cast<long>(engine_.time.time * 10.0) % 10) +
                      " s: " + autoplay::Describe(intent));
            co_await driver_.Run(intent);
        }
    }
}

void Autoplay::AfterFrame() {
    summary_.Observe(engine_);
    if (const auto line = summary_.Progress(planner_.Rounds(), driver_.GivenUp())) {
        std::printf("%s\n", line->c_str());
        // Flushed so that progress shows at once even when output is piped.
        std::fflush(stdout);
    }
    if (!Finished()) {
        runner_.Step();
    }
}

bool Autoplay::Finished() const {
    return engine_.time.time >= options_.seconds;
}

}  // namespace wb
