#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "content/planets/PlanetSkinBaker.h"
#include "content/scenes/GameScenes.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/core/GameMgr.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"

namespace wb::bench {

/// The real game, headless with the renderer's CPU side, started the way a player starts it: the loading
/// scene, home, then gameplay on Earth through the home screen's play (so the gameplay screen is up and
/// laid out every frame). Preferences go to a folder of its own, removed afterwards; the log is quiet.
class HeadlessGame {
  public:
    struct Options {
        /// A folder name under the temporary folder, one per benchmark.
        std::string folder = "wb-headless-game";
        Vec2 screen{1080.0f, 2340.0f};
        uint32_t seed = 5;
        /// Into gameplay through the home screen's play (the gameplay screen up), or straight through the
        /// planet manager, with no screen, for the planet's own costs.
        bool throughHomeScreen = true;
    };

    explicit HeadlessGame(const Options& options)
        : folder_(std::filesystem::temp_directory_path() / options.folder) {
        std::filesystem::create_directories(folder_);
        ::setenv("WORLDBREAKER_DATA_DIR", folder_.c_str(), 1);
        // The planets' skins are baked once into a cache that outlives the run, so that no benchmark
        // measures them being painted in the background.
        ::setenv("WORLDBREAKER_CACHE_DIR", WB_BENCH_CACHE_DIR, 0);
        Log::SetQuiet(true);
        Random::InitState(options.seed);
        HeadlessSettings settings;
        settings.screenSize = options.screen;
        settings.safeArea = {0.0f, 0.0f, options.screen.x, options.screen.y};
        settings.internetReachable = false;
        engine_ = std::make_unique<Engine>(std::make_unique<HeadlessPlatform>(settings));
        engine_->AddSystem<RenderSystem>(engine_->GetRenderWorld(), engine_->time, false);
        RegisterGame(*engine_);
        engine_->world.LoadScene("Home");
        if (options.throughHomeScreen) {
            Frames(31);
            GameMgr::instance->uiMgr->uiHome->EnterGame();
        } else {
            Frames(1);
            planet().EnterGameplay();
        }
        // Every skin on before anything is measured (on a first run they are painted now).
        if (auto* baker = planet().trContainSurface->GetComponent<planets::PlanetSkinBaker>()) {
            baker->FinishAll();
        }
        // Past the loading overlay, which takes the first presses.
        Frames(40);
    }
    ~HeadlessGame() {
        engine_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

    Engine& engine() { return *engine_; }
    HeadlessPlatform& platform() { return static_cast<HeadlessPlatform&>(engine_->GetPlatform()); }
    PlanetMgr& planet() { return *PlanetMgr::instance; }
    /// The gameplay screen, or nullptr when it did not open.
    UIGameplay* screen() {
        Node* node = GameMgr::instance->popupMgr->GetShownPopup(PopupName::UIGameplay);
        return node != nullptr ? node->GetComponent<UIGameplay>() : nullptr;
    }
    Vec2 ScreenOf(Vec3 world) { return Vec2(planet().maincam->WorldToScreenPoint(world)); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->Frame();
        }
    }

  private:
    std::filesystem::path folder_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wb::bench
