#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/FreedMemoryKeeper.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/routine/RoutineScheduler.h"
#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/time/TimerQueue.h"
#include "engine/tween/TweenManager.h"

namespace wb {

class RenderWorld;

/// The engine: platform, clocks, input, the world, routines, tweens, real-time timers and systems, and
/// the frame loop that drives them in this order:
///   1. platform events → input; clocks advance (game time scaled by the time scale)
///   2. fixed physics steps, as many as game time advanced
///   3. Start of newly enabled behaviours, Update, routines (next frame, waits), tweens, LateUpdate
///   4. real-time timers, then system polls (HTTP completions)
///   5. system flushes (voxel meshing, texture uploads)
///   6. render and present, then routines waiting for the end of the frame; then a pending scene load
/// It makes the engine's own systems when it starts (physics, UI events, audio, HTTP) and hands each the
/// clocks, input or platform it needs; the modules below reach them without knowing the engine.
/// Only one engine exists at a time; Engine::Get() reaches it from the game's code.
class Engine {
  public:
    explicit Engine(std::unique_ptr<Platform> platform);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The running engine (there must be one).
    static Engine& Get();
    /// The running engine, or nullptr when none runs.
    static Engine* Find();

    /// Runs one whole frame. Exceptions from game code (a routine, a callback) leave through here.
    void Frame();
    /// Runs frames until the platform asks to quit or `maxFrames` (if ≥ 0) frames ran.
    void Run(int64_t maxFrames = -1);
    bool QuitRequested() const { return quit_; }
    void RequestQuit() { quit_ = true; }

    Platform& GetPlatform() { return *platform_; }
    /// The enabled render components and the screen, for the renderer the app adds.
    RenderWorld& GetRenderWorld() { return *renderWorld_; }

    /// A system owned by the engine.
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto system = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *system;
        ownedSystems_.push_back(std::move(system));
        systems_.push_back(&ref);
        return ref;
    }
    /// A system owned elsewhere (it must detach itself before it goes away).
    void AttachSystem(EngineSystem& system);
    void DetachSystem(EngineSystem& system);
    template <class T>
    T* FindSystem() const {
        for (EngineSystem* s : systems_) {
            if (auto* t = dynamic_cast<T*>(s)) {
                return t;
            }
        }
        return nullptr;
    }

    /// Runs `callback` once, after this frame's render (main thread).
    void PostEndOfFrame(std::function<void()> callback) { endOfFrame_.push_back(std::move(callback)); }

    TimeState time;
    InputState input;
    ResourceRegistry resources;
    World world;
    RoutineScheduler routines{time};
    TweenManager tweens{time};
    TimerQueue timers;
    /// Looked at after every frame: gives freed heap memory back to the system when it piles up.
    FreedMemoryKeeper freedMemory;

  private:
    void AdvanceClocks();
    /// Runs `phase` (a member of EngineSystem, or a call on one) on every system attached when it begins.
    template <class Phase>
    void RunSystems(Phase phase);

    std::unique_ptr<Platform> platform_;
    // Before the systems: they unregister from it when they go.
    std::unique_ptr<RenderWorld> renderWorld_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::function<void()>> endOfFrame_;
    double lastNow_ = 0.0;
    double fixedAccumulator_ = 0.0;
    bool quit_ = false;
};

// Free functions in the style of the game's code.
inline Node& Instantiate(const Template& tmpl) {
    return Engine::Get().world.Instantiate(tmpl);
}
inline Node& Instantiate(const Template& tmpl, Vec3 position, Quat rotation, Node* parent = nullptr) {
    return Engine::Get().world.Instantiate(tmpl, position, rotation, parent);
}
inline Node& Instantiate(const Node& source, Node* parent = nullptr) {
    return Engine::Get().world.Instantiate(source, parent);
}
inline void Destroy(Node& node) {
    Engine::Get().world.Destroy(node);
}

class SceneManager {
  public:
    static void LoadScene(std::string_view name) { Engine::Get().world.LoadScene(name); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) {
        return Engine::Get().world.LoadSceneAsync(name);
    }
    static const std::string& ActiveSceneName() { return Engine::Get().world.ActiveSceneName(); }
};

/// The first active node of that name, or nullptr.
inline Node* FindNode(std::string_view name) {
    return Engine::Get().world.Find(name);
}

}  // namespace wb
