#include "content/planets/PlanetSkinBaker.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "content/planets/PlanetLook.h"
#include "content/planets/PlanetSkinCache.h"
#include "content/planets/PlanetSkinPainter.h"
#include "content/ui/ListSprites.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/GameMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"

namespace wb::planets {

namespace {

std::string NameOf(PlanetType planet) {
    return std::string(EnumNames<PlanetType>::values[static_cast<size_t>(planet)].first);
}

std::string SmallNameOf(PlanetType planet) {
    return NameOf(planet) + "-small";
}

/// The planet's full skin from the bake cache, or painted and baked, and its small one, baked too; off the
/// main thread, so a failure to bake is handed back in `failure` for the main thread to log.
void SkinOf(const std::filesystem::path& folder, PlanetType planet, std::vector<uint8_t>& full,
            std::vector<uint8_t>& small, std::string& failure) {
    if (auto baked = ReadBakedSkin(folder, NameOf(planet), kSkinWidth, kSkinHeight)) {
        full = std::move(*baked);
    } else {
        full = PaintSkin(planet, kSkinWidth, kSkinHeight);
        WriteBakedSkin(folder, NameOf(planet), kSkinWidth, kSkinHeight, full, &failure);
    }
    small = ShrinkSkin(full, kSkinWidth, kSkinHeight, kSmallSkinFactor);
    std::string smallFailure;
    if (!WriteBakedSkin(folder, SmallNameOf(planet), kSmallSkinWidth, kSmallSkinHeight, small,
                        &smallFailure) &&
        failure.empty()) {
        failure = std::move(smallFailure);
    }
}

PaintableTexture* TextureOf(Node& node) {
    auto* paintable = node.GetComponent<PaintableTextureComponent>();
    return paintable != nullptr && paintable->texture ? paintable->texture.get() : nullptr;
}

/// Points the node's material at its painted surface's engine texture, which is a new one when the
/// paintable texture changed size.
void ShowTexture(Node& node) {
    auto* painted = node.GetComponent<PaintedSurface>();
    auto* renderer = node.GetComponent<MeshRenderer>();
    if (painted != nullptr && renderer != nullptr && renderer->settings.material) {
        renderer->settings.material->SetMainTexture(painted->Texture());
    }
}

/// The direct children of a surface that carry a paintable texture of their own (Saturn's ring).
template <typename Each>
void ForEachChildTexture(Node& surface, Each&& each) {
    for (int i = 0; i < surface.ChildCount(); ++i) {
        if (PaintableTexture* texture = TextureOf(*surface.Child(i))) {
            each(*surface.Child(i), *texture);
        }
    }
}

/// What a full skin lets go of as it shrinks, for the next full skin to take: only one planet wears a full
/// skin, so its buffers and engine texture move from planet to planet instead of being freed and
/// allocated (and first touched) again.
struct FullSkinStorage {
    PaintableTexture::Buffers buffers;
    std::shared_ptr<Texture2D> texture;
};

/// Drops a surface's paint data: its skin shrinks to the small one and a ring keeps its picture without
/// the paint. The small skin is the one baked beside the full skin (what shrinking its original gives),
/// shrunk here only when it is not in the cache.
FullSkinStorage Release(Node& surface, PlanetType planet, const std::filesystem::path& folder) {
    FullSkinStorage storage;
    if (PaintableTexture* skin = TextureOf(surface); skin != nullptr && skin->Paintable()) {
        auto small = ReadBakedSkin(folder, SmallNameOf(planet), kSmallSkinWidth, kSmallSkinHeight);
        if (!small) {
            small = ShrinkSkin(skin->Original(), skin->Width(), skin->Height(), kSmallSkinFactor);
        }
        if (auto* painted = surface.GetComponent<PaintedSurface>()) {
            storage.texture = painted->TakeTexture();
        }
        storage.buffers = skin->MakeDisplayOnly(kSmallSkinWidth, kSmallSkinHeight, std::move(*small));
        ShowTexture(surface);
    }
    ForEachChildTexture(surface, [](Node& child, PaintableTexture& texture) {
        texture.DropPaint();
        ShowTexture(child);
    });
    return storage;
}

}  // namespace

PlanetSkinBaker::~PlanetSkinBaker() {
    worker_.request_stop();
}

PaintableTexture PlanetSkinBaker::SmallSkin(PlanetType planet, bool& painted) {
    auto baked = ReadBakedSkin(SkinCacheFolder(), SmallNameOf(planet), kSmallSkinWidth, kSmallSkinHeight);
    painted = baked.has_value();
    std::vector<uint8_t> rgba =
        painted ? std::move(*baked) : StandInSkin(planet, kSmallSkinWidth, kSmallSkinHeight);
    PaintableTexture skin =
        PaintableTexture::UvSphere(kSmallSkinWidth, kSmallSkinHeight, kSkinRadius, std::move(rgba));
    skin.DropPaint();
    return skin;
}

void PlanetSkinBaker::Add(Node& surface, PlanetType planet, bool painted) {
    ForEachChildTexture(surface, [](Node& child, PaintableTexture& texture) {
        texture.DropPaint();
        ShowTexture(child);
    });
    const std::scoped_lock lock(shared_->mutex);
    if (shared_->folder.empty()) {
        shared_->folder = SkinCacheFolder();
    }
    const auto index = static_cast<size_t>(planet);
    if (shared_->jobs.size() <= index) {
        shared_->jobs.resize(index + 1);
    }
    shared_->jobs[index] = {surface.Ref(), planet, painted ? State::Worn : State::Waiting, {}, {}, {}};
}

void PlanetSkinBaker::PutOn(PlanetType planet) {
    const int index = static_cast<int>(planet);
    if (index == fullPlanet_ || index < 0 || static_cast<size_t>(index) >= shared_->jobs.size()) {
        return;
    }
    const std::filesystem::path folder = shared_->folder.empty() ? SkinCacheFolder() : shared_->folder;
    FullSkinStorage storage;
    if (fullPlanet_ >= 0) {
        if (Node* previous = shared_->jobs[static_cast<size_t>(fullPlanet_)].surface.Get()) {
            storage = Release(*previous, static_cast<PlanetType>(fullPlanet_), folder);
        }
    }
    fullPlanet_ = index;
    Node* surface = shared_->jobs[static_cast<size_t>(index)].surface.Get();
    PaintableTexture* skin = surface != nullptr ? TextureOf(*surface) : nullptr;
    if (skin == nullptr) {
        return;
    }
    // About a millisecond from the cache, read into the previous full skin's original; else a stand-in
    // from what the planet shows until the worker's painted skin arrives.
    std::vector<uint8_t> full = std::move(storage.buffers.original);
    const bool baked = ReadBakedSkinInto(folder, NameOf(planet), kSkinWidth, kSkinHeight, full);
    {
        const std::scoped_lock lock(shared_->mutex);
        shared_->wanted = index;
        Job& job = shared_->jobs[static_cast<size_t>(index)];
        if (baked && job.state == State::Waiting) {
            job.state = State::Worn;  // baked meanwhile by another run
        } else if (!baked && job.state == State::Worn) {
            Queue(static_cast<size_t>(index));
        }
    }
    if (!baked) {
        full = skin->Width() == kSmallSkinWidth && skin->Height() == kSmallSkinHeight
                   ? GrowSkin(skin->Original(), kSmallSkinWidth, kSmallSkinHeight, kSmallSkinFactor)
                   : StandInSkin(planet, kSkinWidth, kSkinHeight);
    }
    skin->MakePaintable(kSkinWidth, kSkinHeight, std::move(full), std::move(storage.buffers.pixels));
    // The engine texture is taken over only when nothing else still shows it.
    auto* painted = surface->GetComponent<PaintedSurface>();
    if (painted != nullptr && storage.texture && storage.texture.use_count() == 1) {
        painted->GiveTexture(std::move(storage.texture));
    }
    ShowTexture(*surface);
    ForEachChildTexture(*surface, [](Node& child, PaintableTexture& texture) {
        if (!texture.Paintable()) {
            const auto shown = texture.Pixels();
            texture.MakePaintable(texture.Width(), texture.Height(), {shown.begin(), shown.end()});
            ShowTexture(child);
        }
    });
}

void PlanetSkinBaker::Queue(size_t i) {
    shared_->jobs[i].state = State::Waiting;
    if (awake_ && !shared_->working) {
        StartWorker();
    }
}

void PlanetSkinBaker::StartWorker() {
    // Called with the lock held: the old worker has said it is done, so joining it waits for its return.
    if (worker_.joinable()) {
        worker_.join();
    }
    shared_->working = true;
    worker_ = std::jthread([shared = shared_](std::stop_token stop) { Work(shared, stop); });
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
    const std::scoped_lock lock(shared_->mutex);
    shared_->folder = SkinCacheFolder();
    awake_ = true;
    for (const Job& job : shared_->jobs) {
        if (job.state == State::Waiting) {
            StartWorker();
            break;
        }
    }
}

namespace {
std::atomic<bool> workersHeld{false};
}  // namespace

void PlanetSkinBaker::HoldWorkers(bool held) {
    workersHeld = held;
}

void PlanetSkinBaker::Work(const std::shared_ptr<Shared>& shared, std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (workersHeld) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        PlanetType planet{};
        size_t index = 0;
        {
            const std::scoped_lock lock(shared->mutex);
            const size_t wanted = static_cast<size_t>(shared->wanted);
            if (wanted < shared->jobs.size() && shared->jobs[wanted].state == State::Waiting) {
                index = wanted;
            } else {
                while (index < shared->jobs.size() && shared->jobs[index].state != State::Waiting) {
                    ++index;
                }
            }
            if (index == shared->jobs.size()) {
                shared->working = false;
                return;
            }
            shared->jobs[index].state = State::Working;
            planet = shared->jobs[index].planet;
        }
        std::vector<uint8_t> full;
        std::vector<uint8_t> small;
        std::string failure;
        SkinOf(shared->folder, planet, full, small, failure);
        {
            const std::scoped_lock lock(shared->mutex);
            Job& job = shared->jobs[index];
            job.full = std::move(full);
            job.small = std::move(small);
            job.failure = std::move(failure);
            job.state = State::Ready;
        }
        shared->done.notify_all();
    }
    const std::scoped_lock lock(shared->mutex);
    shared->working = false;
}

void PlanetSkinBaker::FinishNow(size_t i) {
    std::unique_lock lock(shared_->mutex);
    Job& job = shared_->jobs[i];
    if (job.state == State::Waiting) {
        job.state = State::Working;
        const PlanetType planet = job.planet;
        lock.unlock();
        std::vector<uint8_t> full;
        std::vector<uint8_t> small;
        std::string failure;
        SkinOf(shared_->folder.empty() ? SkinCacheFolder() : shared_->folder, planet, full, small, failure);
        lock.lock();
        Job& done = shared_->jobs[i];
        done.full = std::move(full);
        done.small = std::move(small);
        done.failure = std::move(failure);
        done.state = State::Ready;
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

void PlanetSkinBaker::Follow() {
    const PlanetMgr* planet = PlanetMgr::instance;
    if (planet == nullptr) {
        return;
    }
    PutOn(planet->currentPlanet);
    // The planet in play never shows a stand-in: on a first run, pressing play waits for its skin (the
    // worker has been painting it since Home appeared).
    const auto current = static_cast<size_t>(planet->currentPlanet);
    if (planet->routineCheckUsingWeapon && current < shared_->jobs.size()) {
        FinishNow(current);
    }
}

void PlanetSkinBaker::Update() {
    Follow();
    WearReady();
}

void PlanetSkinBaker::LateUpdate() {
    // The current planet may have changed during this frame's updates (a planet picked from the list,
    // a slide): it wears its full skin before the frame is drawn.
    Follow();
}

void PlanetSkinBaker::WearReady() {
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
    std::vector<uint8_t> full = std::move(job.full);
    std::vector<uint8_t> small = std::move(job.small);
    Node* surface = job.surface.Get();
    PaintableTexture* skin = surface != nullptr ? TextureOf(*surface) : nullptr;
    if (skin == nullptr) {
        return;
    }
    if (skin->Paintable()) {
        if (skin->Original().size() != full.size()) {
            return;
        }
        skin->ReplaceOriginal(std::move(full));
    } else {
        skin->MakeDisplayOnly(kSmallSkinWidth, kSmallSkinHeight, std::move(small));
        ShowTexture(*surface);
    }
    const GameMgr* game = GameMgr::instance;
    const auto index = static_cast<size_t>(job.planet);
    if (game != nullptr && game->spriteMgr != nullptr && index < game->spriteMgr->spritePlanets.size() &&
        game->spriteMgr->spritePlanets[index]) {
        ui::RedrawPlanetThumbnail(*game->spriteMgr->spritePlanets[index], *surface);
    }
}

}  // namespace wb::planets
