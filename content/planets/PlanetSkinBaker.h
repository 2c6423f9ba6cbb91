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
#include "packages/paint/PaintableTexture.h"

namespace wb::planets {

/// Keeps the planets' skins: only the current planet (the one in play, or at the carousel's centre) wears
/// its full, paintable skin; every other one shows a small display-only copy with no paint data. When the
/// current planet changes, its full skin is read from the bake cache and the previous one's shrinks back
/// (its paint is dropped: a switch clears it anyway).
///
/// Skins not in the cache yet are stand-ins: a worker thread paints and bakes them (the current planet
/// first) and every frame the main thread puts the finished ones on (paint already burnt into a stand-in
/// stays) and draws the planet's thumbnail again. Home shows a stand-in for the frames it takes; only the
/// planet in play waits for its painted skin.
class PlanetSkinBaker : public Cloneable<PlanetSkinBaker, Behaviour> {
  public:
    PlanetSkinBaker() = default;
    /// A copy bakes nothing until it is given surfaces of its own.
    PlanetSkinBaker(const PlanetSkinBaker& other) : Cloneable(other) {}
    ~PlanetSkinBaker() override;

    /// The display-only skin `planet` shows while it is not current: the small one from the bake cache,
    /// or a flat stand-in (then `painted` is false).
    static PaintableTexture SmallSkin(PlanetType planet, bool& painted);
    /// `surface` wears `planet`'s skin, made by SmallSkin (`painted` as it said); its direct children with
    /// a paintable texture (a ring) are display-only too until the planet is current. Only while the
    /// scene is built, before this wakes.
    void Add(Node& surface, PlanetType planet, bool painted);
    /// Makes `planet` the one with the full, paintable skin and gives the previous one its small skin
    /// again. The main thread calls it when the current planet changes; the scene builder once for the
    /// planet on show at the start.
    void PutOn(PlanetType planet);
    /// The planet that wears the full skin (-1 before the first PutOn).
    int FullPlanet() const { return fullPlanet_; }
    /// How many skins are still stand-ins.
    int Pending() const;
    /// Puts every painted skin on now, waiting for the worker where it must (tests, tools).
    void FinishAll();
    /// While held, workers take no new skin to paint, so that a test sees the stand-ins Home shows on a
    /// first run however fast the machine paints; FinishAll still paints them on the calling thread.
    static void HoldWorkers(bool held);

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

  private:
    enum class State { Waiting, Working, Ready, Worn };
    struct Job {
        NodeRef surface;
        PlanetType planet = PlanetType::Earth;
        State state = State::Worn;
        std::vector<uint8_t> full;
        std::vector<uint8_t> small;
        std::string failure;  // why the skin could not be baked, logged on the main thread
    };
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<Job> jobs;
        std::filesystem::path folder;  // the bake cache, set on the main thread before a worker starts
        int wanted = 0;                // the job the worker takes first when it waits
        bool working = false;          // a worker runs (it clears this as it finds nothing to do)
    };

    static void Work(const std::shared_ptr<Shared>& shared, std::stop_token stop);
    /// Follows the planet manager's current planet, and waits for the skin of the planet in play.
    void Follow();
    /// Puts on job `i`'s skin now, painting it here or waiting for the worker that has it.
    void FinishNow(size_t i);
    void WearReady();
    void Wear(Job& job);
    /// Asks the worker for job `i`'s painted skin (main thread, with the lock held).
    void Queue(size_t i);
    void StartWorker();

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::jthread worker_;
    int fullPlanet_ = -1;
    bool awake_ = false;
};

}  // namespace wb::planets
