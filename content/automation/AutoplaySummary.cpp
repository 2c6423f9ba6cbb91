#include "content/automation/AutoplaySummary.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/core/GameTypes.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/weapons/LaserController.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

namespace {

std::string WeaponName(size_t type) {
    return std::string(EnumNames<WeaponType>::values[type].first);
}

/// Adds an item to a comma-separated list.
void AppendListed(std::string& list, const std::string& item) {
    if (!list.empty()) {
        list += ',';
    }
    list += item;
}

/// "Laser:3,BigRocket:2,...": every weapon, in table order.
std::string PerWeapon(const std::array<int, 11>& counts) {
    std::string text;
    for (size_t type = 1; type < counts.size(); ++type) {
        AppendListed(text, WeaponName(type) + ":" + std::to_string(counts[type]));
    }
    return text;
}

/// Names go into a line of space-separated fields.
std::string FieldSafe(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    std::replace(name.begin(), name.end(), ',', '_');
    return name;
}

/// Resident memory of this process in kB, 0 where it cannot be read.
long ResidentKb() {
    return static_cast<long>(FreedMemoryKeeper::ResidentBytes().value_or(0) / 1024);
}

/// What the C library's allocator has handed out and not got back, in kB (0 where it cannot tell).
long HeapInUseKb() {
    return static_cast<long>(FreedMemoryKeeper::HeapInUseBytes().value_or(0) / 1024);
}

}  // namespace

std::map<std::string, std::pair<int, int>> AutoplaySummary::Pools() {
    std::map<std::string, std::pair<int, int>> pools;
    for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
        auto& [out, made] = pools[FieldSafe(pool.name)];
        out += pool.created - pool.free;
        made += pool.created;
    }
    return pools;
}

void AutoplaySummary::CountWeapons() {
    const PlanetMgr& planet = *PlanetMgr::instance;
    const auto selected = static_cast<size_t>(planet.weaponSelected);
    if (static_cast<int>(selected) != lastWeapon_ && selected != 0) {
        ++picks_[selected];
    }
    lastWeapon_ = static_cast<int>(selected);
    // A launch stamps the weapon's time; a reset puts every stamp back to 0. A weapon that has no launch
    // step yet is stamped too, but nothing flies.
    for (size_t type = 2; type < launches_.size(); ++type) {
        const float mark = planet.last_mark_spawns[type];
        if (mark != lastMarks_[type] && mark > 0.0f && WeaponLaunch::Has(static_cast<WeaponType>(type))) {
            ++launches_[type];
        }
        lastMarks_[type] = mark;
    }
    // The laser launches each time its beam comes on: a hold that keeps burning counts once.
    const bool beamOn = planet.laserWeapon && planet.laserWeapon->GetNode().ActiveSelf();
    if (beamOn && !beamWasOn_) {
        ++launches_[static_cast<size_t>(WeaponType::Laser)];
    }
    beamWasOn_ = beamOn;
}

void AutoplaySummary::CountCraters() {
    VoxelVolumeComponent* component = PlanetMgr::instance->targetVoxelGenerator.Get();
    if (component == nullptr) {
        return;
    }
    const VoxelVolume& volume = component->Volume();
    // Every carving that took rock away moves the volume's change stamp on by one. A frame in which the
    // planet was made whole again (its hull meshes cleared) is left out: regenerating moves it too.
    const uint64_t stamp = volume.CurrentStamp();
    const bool sameVolume = volume.Serial() == lastVolume_;
    if (sameVolume && volume.ClearStamp() == lastClearStamp_ && stamp > lastStamp_) {
        craters_ += stamp - lastStamp_;
    }
    lastVolume_ = volume.Serial();
    lastStamp_ = stamp;
    lastClearStamp_ = volume.ClearStamp();
}

AutoplaySummary::Resident AutoplaySummary::ReadResident() const {
    // Once a frame: a second read would find the release of the first.
    if (!lastRead_ || lastRead_->first != frames_) {
        const long before = ResidentKb();
        if (keeper_ != nullptr) {
            keeper_->ReleaseNow();
        }
        lastRead_.emplace(frames_, Resident{.kb = ResidentKb(), .beforeReleaseKb = before});
    }
    return lastRead_->second;
}

void AutoplaySummary::Observe(Engine& engine) {
    keeper_ = &engine.freedMemory;
    frames_ = engine.time.frameCount;
    gameTime_ = engine.time.time;
    if (rss_.empty()) {
        rssStart_ = ReadResident().kb;
        rss_.push_back({gameTime_, rssStart_});
    }
    if (PlanetMgr::instance != nullptr) {
        CountWeapons();
        CountCraters();
    }
    if (!rssAt60_ && gameTime_ >= kProgressSeconds) {
        rssAt60_ = ReadResident();
        for (const auto& [name, counts] : Pools()) {
            poolsAt60_[name] = counts.second;
        }
    }
}

std::optional<std::string> AutoplaySummary::Progress(int round, int givenUp) {
    if (gameTime_ < nextProgress_) {
        return std::nullopt;
    }
    nextProgress_ += kProgressSeconds;
    const Resident resident = ReadResident();
    const long kb = resident.kb;
    rss_.push_back({gameTime_, kb});
    int launched = 0;
    for (const int count : launches_) {
        launched += count;
    }
    int made = 0;
    const auto pools = Pools();
    for (const auto& [name, counts] : pools) {
        made += counts.second;
    }
    std::ostringstream line;
    line << "autoplay t=" << static_cast<long>(gameTime_) << "s frames=" << frames_ << " round=" << round
         << " launches=" << launched << " craters=" << craters_ << " pools=" << pools.size()
         << " instances=" << made << " rss_kb=" << kb << " rss_before_release_kb=" << resident.beforeReleaseKb
         << " heap_kb=" << HeapInUseKb() << " errors=" << Errors() << " given_up=" << givenUp;
    return line.str();
}

std::string AutoplaySummary::PoolGrowth() const {
    std::string text;
    if (!rssAt60_) {
        return text;
    }
    for (const auto& [name, counts] : Pools()) {
        const auto before = poolsAt60_.find(name);
        const int then = before == poolsAt60_.end() ? 0 : before->second;
        if (counts.second > then) {
            AppendListed(text, name + " " + std::to_string(then) + " -> " + std::to_string(counts.second));
        }
    }
    return text;
}

uint64_t AutoplaySummary::Errors() const {
    return Log::Count(LogLevel::Error);
}

std::string AutoplaySummary::Line() const {
    const Resident endResident = ReadResident();
    const long end = endResident.kb;
    const Resident at60Resident = rssAt60_.value_or(endResident);
    const long at60 = at60Resident.kb;
    std::string pools;
    std::string grown;
    for (const auto& [name, counts] : Pools()) {
        AppendListed(pools, name + ":" + std::to_string(counts.first) + "/" + std::to_string(counts.second));
        if (rssAt60_) {
            const auto before = poolsAt60_.find(name);
            if (before == poolsAt60_.end() || counts.second > before->second) {
                AppendListed(grown, name);
            }
        }
    }
    char growth[32];
    std::snprintf(growth, sizeof growth, "%.1f",
                  at60 > 0 ? 100.0 * static_cast<double>(end - at60) / static_cast<double>(at60) : 0.0);
    std::ostringstream line;
    line << "autoplay seed=" << seed_ << " seconds=" << seconds_ << " frames=" << frames_
         << " launches=" << PerWeapon(launches_) << " picks=" << PerWeapon(picks_) << " craters=" << craters_
         << " errors=" << Errors() << " pools=" << (pools.empty() ? "none" : pools)
         << " rss_kb=start:" << rssStart_ << ",at60s:" << at60 << ",end:" << end
         << " rss_growth_pct=" << growth << " pools_grown_after_60s=" << (grown.empty() ? "none" : grown)
         << " rss_before_release_kb=at60s:" << at60Resident.beforeReleaseKb
         << ",end:" << endResident.beforeReleaseKb;
    return line.str();
}

}  // namespace wb
