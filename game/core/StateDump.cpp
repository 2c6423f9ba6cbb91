/*
 * Builds a JSON snapshot of the running game. Capture reads the engine's clock and scene, then
 * calls the helpers for variables, preferences, screens and nodes, and adds pool, ad and sound
 * counts. The parts that depend on the game manager test for it first, so a dump can also be taken
 * before the managers exist. Other code can contribute its own entries through AddSection; these
 * are evaluated last, at the time of each capture.
 */
#include "game/core/StateDump.h"

#include <map>

#include "engine/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/scene/Node.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameMgr.h"
#include "game/core/GeneralVariables.h"
#include "game/services/AudioMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/ui/BaseUI.h"
#include "game/ui/PopupMgr.h"
#include "game/util/SimplePool.h"
#include "packages/ads/AdSdk.h"

namespace wb {

namespace {

// The map is created on first use, so a section can be registered even during static
// initialisation of another source file.
std::map<std::string, StateDump::Section>& Sections() {
    static std::map<std::string, StateDump::Section> sections;
    return sections;
}

// Rounded so that a dump reads well and compares across runs without float noise in the last digits.
double Round(double v) {
    // Keeps five decimals: 0.1234567 becomes 0.12346.
    return std::round(v * 1e5) / 1e5 + 0.0;  // + 0.0 turns -0 into 0
}

nlohmann::json Vector(Vec3 v) {
    return nlohmann::json::array({Round(v.x), Round(v.y), Round(v.z)});
}

std::string WeaponName(WeaponType type) {
    for (const auto& [name, value] : EnumNames<WeaponType>::values) {
        if (value == type) {
            return std::string(name);
        }
    }
    // A value outside the name table is still reported, as its number.
    return std::to_string(static_cast<int>(type));
}

// Appends the node and then its children, depth first, so a parent precedes its descendants in the
// list. An inactive node ends the descent, which leaves out its whole subtree even where children
// are active themselves.
void AddNodes(const Node& node, const std::string& parentPath, nlohmann::json& out) {
    if (!node.ActiveSelf()) {
        return;
    }
    // A root has no parent path and starts with its own name; a child "Core" of root "Planet"
    // becomes "Planet/Core". Siblings that share a name also share a path, so paths are not unique
    // keys.
    const std::string path = parentPath.empty() ? node.name : parentPath + "/" + node.name;
    out.push_back({{"path", path},
                   {"position", Vector(node.Position())},
                   {"rotation", Vector(node.EulerAngles())},
                   {"scale", Vector(node.localScale)}});
    for (int i = 0; i < node.ChildCount(); ++i) {
        AddNodes(*node.Child(i), path, out);
    }
}

nlohmann::json Prefs() {
    nlohmann::json prefs = nlohmann::json::object();
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->prefsMgr) {
        return prefs;
    }
    const PrefsMgr& keys = *game->prefsMgr;
    const PreferenceStore& store = PreferenceStore::Shared();
    for (const std::string* key :
         {&keys.PrefFirstPlay, &keys.PrefRemoveAds, &keys.PrefSoundOn, &keys.PrefVibratorOn}) {
        // Only stored keys are written, which keeps a preference that was never set distinct from
        // one stored as 0.
        if (store.HasKey(*key)) {
            prefs[*key] = store.GetInt(*key);
        }
    }
    for (const std::string* key : {&keys.PrefAndroidConfig, &keys.PrefIOSConfig}) {
        if (store.HasKey(*key)) {
            prefs[*key] = store.GetString(*key);
        }
    }
    return prefs;
}

nlohmann::json Screens() {
    nlohmann::json screens = nlohmann::json::array();
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->popupMgr) {
        return screens;
    }
    const PopupMgr& popups = *game->popupMgr;
    for (Node* canvas : {popups.trCanvasHome, popups.trCanvasPopupHome, popups.trCanvasGameplay,
                         popups.trCanvasPopupGameplay, popups.trCanvasPopupGeneral}) {
        if (canvas == nullptr) {
            continue;
        }
        for (int i = 0; i < canvas->ChildCount(); ++i) {
            const Node& child = *canvas->Child(i);
            // Tests the child's own switch, not the hierarchy: a screen left on under a canvas
            // that is off is still listed, with visible false. Only direct children of a canvas
            // are considered.
            if (child.ActiveSelf() && child.GetComponent<BaseUI>() != nullptr) {
                screens.push_back(
                    {{"name", child.name}, {"canvas", canvas->name}, {"visible", child.ActiveInHierarchy()}});
            }
        }
    }
    return screens;
}

nlohmann::json Variables() {
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->generalVariables) {
        // Becomes JSON null, whereas Prefs and Screens return an empty object or array when their
        // manager does not exist.
        return nullptr;
    }
    const GeneralVariables& vars = *game->generalVariables;
    nlohmann::json delays = nlohmann::json::object();
    for (const auto& [type, seconds] : vars.TimeDelaySpawnWeapon) {
        delays[WeaponName(type)] = Round(seconds);
    }
    return {{"TimeDelaySpawnWeapon", delays},
            {"markTimeLastShowInter", Round(vars.markTimeLastShowInter)},
            {"topSafeAreaUI", Round(vars.topSafeAreaUI)}};
}

}  // namespace

void StateDump::AddSection(std::string key, Section section) {
    // Registering a key again replaces its earlier section.
    Sections()[std::move(key)] = std::move(section);
}

void StateDump::RemoveSection(const std::string& key) {
    Sections().erase(key);
}

// Derives the mode from the scene tree instead of a stored flag: "loading" until the popup manager
// exists, "gameplay" while a matching active screen is found, otherwise "home".
std::string StateDump::Mode() {
    GameMgr* game = GameMgr::instance;
    if (game == nullptr || !game->popupMgr) {
        return "loading";
    }
    const PopupMgr& popups = *game->popupMgr;
    const UIInfo& gameplay = popups.uiPrefabs.at(PopupName::UIGameplay);
    if (gameplay.uiPrefab) {
        Node* canvas = popups.trCanvasHome;
        for (int i = 0; canvas != nullptr && i < canvas->ChildCount(); ++i) {
            const Node& child = *canvas->Child(i);
            // rfind with position 0 is a prefix test, so text after the template's name is
            // accepted: "Play" matches "Play 2" but not "My Play".
            if (child.ActiveSelf() && child.name.rfind(gameplay.uiPrefab->Name(), 0) == 0) {
                return "gameplay";
            }
        }
    }
    return "home";
}

nlohmann::json StateDump::Capture(Engine& engine) {
    nlohmann::json dump = nlohmann::json::object();
    dump["frame"] = engine.time.frameCount;
    dump["scene"] = engine.world.ActiveSceneName();
    dump["mode"] = Mode();
    dump["timeScale"] = Round(engine.time.timeScale);
    dump["gameTime"] = Round(engine.time.time);
    dump["realTime"] = Round(engine.time.realtimeSinceStartup);
    dump["generalVariables"] = Variables();
    dump["prefs"] = Prefs();
    dump["screens"] = Screens();
    nlohmann::json nodes = nlohmann::json::array();
    for (int i = 0; i < engine.world.RootCount(); ++i) {
        // The empty parent path marks a root.
        AddNodes(*engine.world.Root(i), "", nodes);
    }
    dump["nodes"] = std::move(nodes);
    nlohmann::json pools = nlohmann::json::object();
    for (const SimplePool::PoolStats& pool : SimplePool::Stats()) {
        // Pools of two templates with one name (a test's stand-ins) add up under that name.
        nlohmann::json& entry = pools[pool.name];
        // operator[] has just inserted null for a name not seen before; the counters need an
        // object to add to.
        if (entry.is_null()) {
            entry = {{"spawned", 0}, {"free", 0}};
        }
        // Created minus free is the number currently out. Two pools of one name with 10 created
        // and 4 free, and 5 created and 1 free, give spawned 6 + 4 = 10 and free 5.
        entry["spawned"] = entry.value("spawned", 0) + pool.created - pool.free;
        entry["free"] = entry.value("free", 0) + pool.free;
    }
    dump["pools"] = std::move(pools);
    nlohmann::json ads = nlohmann::json::array();
    // Without an SDK instance the dump still carries "ads", as an empty array.
    if (const AdSdk* sdk = AdSdk::Find()) {
        for (const AdSdkCall& call : sdk->Calls()) {
            ads.push_back({{"call", call.name}, {"format", call.format}, {"frame", call.frame}});
        }
    }
    dump["ads"] = std::move(ads);
    nlohmann::json sounds = nlohmann::json::object();
    if (GameMgr::instance != nullptr && GameMgr::instance->audioMgr) {
        for (const auto& [path, count] : GameMgr::instance->audioMgr->SoundsStarted()) {
            sounds[path] = count;
        }
    }
    dump["sounds"] = std::move(sounds);
    // Runs last, so a section whose key equals a built-in one, such as "mode", replaces that
    // entry. A section must not remove itself while it is called here, as erasing its map entry
    // would invalidate the loop's iterator.
    for (const auto& [key, section] : Sections()) {
        dump[key] = section();
    }
    return dump;
}

}  // namespace wb
