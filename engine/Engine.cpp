#include "engine/Engine.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Profile.h"
#include "engine/net/HttpClient.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/EventSystem.h"

namespace wb {
namespace {

// Not a Singleton<Engine>: the engine lets go of Engine::Find() before its members go, so that a component
// torn down with them never finds a half-destroyed engine.
Engine* gEngine = nullptr;
constexpr int kMaxFixedStepsPerFrame = 10;

}  // namespace

TimeState& Time() {
    return Engine::Get().time;
}
InputState& Input() {
    return Engine::Get().input;
}

Engine::Engine(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {
    Expect(gEngine == nullptr, "only one Engine may exist at a time");
    Expect(platform_ != nullptr, "Engine needs a platform");
    world.SetRoutines(routines);
    world.AddListener(&routines);
    world.AddListener(&tweens);
    lastNow_ = platform_->Now();
    // The engine's own systems, each with what it needs; components and game code reach them as
    // PhysicsWorld::Get(), EventSystem::Get(), ...
    renderWorld_ = std::make_unique<RenderWorld>(*platform_);
    AddSystem<PhysicsWorld>();
    AddSystem<EventSystem>(*renderWorld_, *platform_, input, time);
    AddSystem<AudioSystem>(time, !platform_->IsHeadless());
    AddSystem<HttpClient>();
    // Last: an engine that failed to start is never found, nor are its resources.
    Resources::SetRegistry(&resources);
    gEngine = this;
}

Engine::~Engine() {
    // Nodes go first, while the systems their components registered with still exist.
    try {
        world.DestroyAll();
    } catch (const std::exception& error) {
        Log::Error(std::string("shutdown: ") + error.what());
    }
    world.RemoveListener(&routines);
    world.RemoveListener(&tweens);
    Resources::SetRegistry(nullptr);
    gEngine = nullptr;
}

Engine& Engine::Get() {
    Expect(gEngine != nullptr, "no Engine is running");
    return *gEngine;
}

Engine* Engine::Find() {
    return gEngine;
}

void Engine::AttachSystem(EngineSystem& system) {
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end()) {
        systems_.push_back(&system);
    }
}

void Engine::DetachSystem(EngineSystem& system) {
    std::erase(systems_, &system);
}

template <class Phase>
void Engine::RunSystems(Phase phase) {
    // Systems may attach or detach others while they run.
    const std::vector<EngineSystem*> snapshot = systems_;
    for (EngineSystem* s : snapshot) {
        if (std::find(systems_.begin(), systems_.end(), s) != systems_.end()) {
            std::invoke(phase, *s);
        }
    }
}

void Engine::AdvanceClocks() {
    const double now = platform_->Now();
    const double unscaled = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    time.unscaledDeltaTime = static_cast<float>(unscaled);
    time.unscaledTime += unscaled;
    time.realtimeSinceStartup = now;
    const double clamped = std::min(unscaled, static_cast<double>(time.maximumDeltaTime));
    const double scaled = clamped * std::max(0.0f, time.timeScale);
    time.deltaTime = static_cast<float>(scaled);
    time.time += scaled;
    ++time.frameCount;
    fixedAccumulator_ += scaled;
}

void Engine::Frame() {
    input.BeginFrame();
    if (!platform_->PollEvents(input)) {
        quit_ = true;
    }
    AdvanceClocks();

    struct InFrame {
        World& world;
        explicit InFrame(World& w) : world(w) { world.SetInFrame(true); }
        ~InFrame() { world.SetInFrame(false); }
    } inFrame(world);

    const double fixed = time.fixedDeltaTime;
    int steps = 0;
    // Each phase's scope ends where the next one begins.
    std::optional<ProfileScope> phase;
    phase.emplace("Frame.Physics");
    while (fixedAccumulator_ + 1e-9 >= fixed && fixed > 0.0) {
        fixedAccumulator_ -= fixed;
        if (steps++ >= kMaxFixedStepsPerFrame) {
            continue;  // too far behind: drop the rest rather than spiral
        }
        RunSystems([step = static_cast<float>(fixed)](EngineSystem& s) { s.FixedStep(step); });
    }

    phase.emplace("Frame.Update");
    world.RunStarts();
    world.RunUpdates();
    routines.ResumeFrame();
    tweens.Advance(time.deltaTime);
    world.RunLateUpdates();

    phase.emplace("Frame.Timers");
    timers.RunDue(time.realtimeSinceStartup);
    RunSystems(&EngineSystem::Poll);
    phase.emplace("Frame.Flush");
    RunSystems(&EngineSystem::Flush);
    phase.emplace("Frame.Render");
    RunSystems(&EngineSystem::Render);
    phase.emplace("Frame.Present");
    platform_->EndFrame(time.targetFrameRate);
    phase.reset();

    routines.ResumeEndOfFrame();
    auto callbacks = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& callback : callbacks) {
        callback();
    }
    resources.CompleteAsyncLoads();
    world.SetInFrame(false);
    world.EndFrame();
    freedMemory.Poll(time.unscaledTime);
}

void Engine::Run(int64_t maxFrames) {
    for (int64_t i = 0; (maxFrames < 0 || i < maxFrames) && !quit_; ++i) {
        Frame();
    }
}

}  // namespace wb
