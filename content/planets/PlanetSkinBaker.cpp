#include "content/planets/PlanetSkinBaker.h"

#include <string>

#include "content/planets/PlanetSkinCache.h"
#include "content/planets/PlanetSkinPainter.h"
#include "content/ui/ListSprites.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"
#include "packages/paint/PaintComponents.h"

namespace wb::planets {

namespace {

/// The planet's skin from the bake cache, or painted and baked; off the main thread, so a failure to bake
/// is handed back in `failure` for the main thread to log.
std::vector<uint8_t> SkinOf(const std::filesystem::path& folder, PlanetType planet, std::string& failure) {
    const std::string name(EnumNames<PlanetType>::values[static_cast<size_t>(planet)].first);
    if (auto baked = ReadBakedSkin(folder, name, kSkinWidth, kSkinHeight)) {
        return std::move(*baked);
    }
    std::vector<uint8_t> rgba = PaintSkin(planet, kSkinWidth, kSkinHeight);
    WriteBakedSkin(folder, name, kSkinWidth, kSkinHeight, rgba, &failure);
    return rgba;
}

}  // namespace

PlanetSkinBaker::~PlanetSkinBaker() {
    worker_.request_stop();
}

void PlanetSkinBaker::Add(Node& surface, PlanetType planet) {
    const std::scoped_lock lock(shared_->mutex);
    shared_->jobs.push_back({surface.Ref(), planet, State::Waiting, {}});
}

int PlanetSkinBaker::Pending() const {
    const std::scoped_lock lock(shared_->mutex);
    int count = 0;
    for (const Job& job : shared_->jobs) {
        count += job.state != State::Worn ? 1 : 0;
    }
    return count;
}

void PlanetSkinBaker::Awake() {
    // Read here, on the main thread: the environment is no place for a worker to read while tests change it.
    shared_->folder = SkinCacheFolder();
    if (!worker_.joinable() && Pending() > 0) {
        worker_ = std::jthread([shared = shared_](std::stop_token stop) { Work(shared, stop); });
    }
}

void PlanetSkinBaker::Work(const std::shared_ptr<Shared>& shared, std::stop_token stop) {
    while (!stop.stop_requested()) {
        PlanetType planet{};
        size_t index = 0;
        {
            const std::scoped_lock lock(shared->mutex);
            while (index < shared->jobs.size() && shared->jobs[index].state != State::Waiting) {
                ++index;
            }
            if (index == shared->jobs.size()) {
                return;
            }
            shared->jobs[index].state = State::Working;
            planet = shared->jobs[index].planet;
        }
        std::string failure;
        std::vector<uint8_t> rgba = SkinOf(shared->folder, planet, failure);
        {
            const std::scoped_lock lock(shared->mutex);
            shared->jobs[index].rgba = std::move(rgba);
            shared->jobs[index].failure = std::move(failure);
            shared->jobs[index].state = State::Ready;
        }
        shared->done.notify_all();
    }
}

void PlanetSkinBaker::FinishNow(size_t i) {
    std::unique_lock lock(shared_->mutex);
    Job& job = shared_->jobs[i];
    if (job.state == State::Waiting) {
        job.state = State::Working;
        const PlanetType planet = job.planet;
        lock.unlock();
        std::string failure;
        std::vector<uint8_t> rgba =
            SkinOf(shared_->folder.empty() ? SkinCacheFolder() : shared_->folder, planet, failure);
        lock.lock();
        shared_->jobs[i].rgba = std::move(rgba);
        shared_->jobs[i].failure = std::move(failure);
        shared_->jobs[i].state = State::Ready;
    }
    shared_->done.wait(lock, [&] { return shared_->jobs[i].state != State::Working; });
    if (shared_->jobs[i].state == State::Ready) {
        Wear(shared_->jobs[i]);
    }
}

void PlanetSkinBaker::FinishAll() {
    for (size_t i = 0; i < shared_->jobs.size(); ++i) {
        FinishNow(i);
    }
}

void PlanetSkinBaker::Update() {
    if (const PlanetMgr* planet = PlanetMgr::instance; planet != nullptr) {
        for (size_t i = 0; i < shared_->jobs.size(); ++i) {
            // The job list does not change once the scene is built; only the states need the lock.
            if (shared_->jobs[i].planet == planet->currentPlanet) {
                FinishNow(i);
            }
        }
    }
    const std::scoped_lock lock(shared_->mutex);
    for (Job& job : shared_->jobs) {
        if (job.state == State::Ready) {
            Wear(job);
        }
    }
}

void PlanetSkinBaker::Wear(Job& job) {
    job.state = State::Worn;
    if (!job.failure.empty()) {
        Log::Warning(job.failure);
    }
    std::vector<uint8_t> rgba = std::move(job.rgba);
    Node* surface = job.surface.Get();
    auto* paintable = surface != nullptr ? surface->GetComponent<PaintableTextureComponent>() : nullptr;
    if (paintable == nullptr || !paintable->texture || paintable->texture->Original().size() != rgba.size()) {
        return;
    }
    paintable->texture->ReplaceOriginal(std::move(rgba));
    const GameMgr* game = GameMgr::instance;
    const auto index = static_cast<size_t>(job.planet);
    if (game != nullptr && game->spriteMgr != nullptr && index < game->spriteMgr->spritePlanets.size() &&
        game->spriteMgr->spritePlanets[index]) {
        ui::RedrawPlanetThumbnail(*game->spriteMgr->spritePlanets[index], *surface);
    }
}

}  // namespace wb::planets
