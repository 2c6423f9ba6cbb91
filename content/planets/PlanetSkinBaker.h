#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "game/core/GameTypes.h"

namespace wb::planets {

/// Puts the painted skins on the planets that wear stand-ins: a worker thread reads each one from the
/// bake cache (or paints and bakes it) and hands the texels over; every frame the main thread puts the
/// finished ones on (paint already burnt into a stand-in stays) and draws the planet's thumbnail again.
/// The planet on show never waits for the worker: a stand-in there is painted at once.
class PlanetSkinBaker : public Cloneable<PlanetSkinBaker, Behaviour> {
  public:
    PlanetSkinBaker() = default;
    /// A copy bakes nothing until it is given surfaces of its own.
    PlanetSkinBaker(const PlanetSkinBaker& other) : Cloneable(other) {}
    ~PlanetSkinBaker() override;

    /// `surface` wears a stand-in for `planet`'s skin until its painted one is ready. Only while the scene
    /// is built, before this wakes (the worker walks the list).
    void Add(Node& surface, PlanetType planet);
    /// How many skins are still stand-ins.
    int Pending() const;
    /// Puts every painted skin on now, waiting for the worker where it must (tests, tools).
    void FinishAll();

    void Awake() override;
    void Update() override;

  private:
    enum class State { Waiting, Working, Ready, Worn };
    struct Job {
        NodeRef surface;
        PlanetType planet = PlanetType::Earth;
        State state = State::Waiting;
        std::vector<uint8_t> rgba;
        std::string failure;  // why the skin could not be baked, logged on the main thread
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<Job> jobs;
        std::filesystem::path folder;  // the bake cache, set before the worker starts
    };

    static void Work(const std::shared_ptr<Shared>& shared, std::stop_token stop);
    /// Puts on job `i`'s skin now, painting it here or waiting for the worker that has it.
    void FinishNow(size_t i);
    void Wear(Job& job);

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::jthread worker_;
};

}  // namespace wb::planets
