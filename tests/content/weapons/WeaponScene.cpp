/*
 * Gives the weapon tests their common ground: gameplay started on Earth, aiming from a screen
 * pixel to the planet's surface, stepping until a condition holds, and counting what is live. Live
 * weapons are read either from the JSON dump, matched by template name prefix, or by walking the
 * world's root nodes. The stepping helper evaluates its condition afresh every frame, so tests
 * pass it lambdas built on those readers.
 */
#include "WeaponScene.h"

#include <numeric>

#include "content/scenes/GameLayers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/Tags.h"
#include "game/planet/PlanetDump.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/Pool.h"
#include "game/util/PoolMember.h"
#include "game/weapons/WeaponsDump.h"

namespace wb::test {

float ShieldDummy::Total() const {
    // The float start value keeps the sum in float; an integer zero would cut off the fraction at
    // each addition.
    return std::accumulate(hits.begin(), hits.end(), 0.0f);
}

WeaponScene::WeaponScene() : PlanetScene(PlanetScreen(), 8) {}

void WeaponScene::SetUp() {
    StartGameplay(PlanetType::Earth);
}

Vec3 WeaponScene::HitPoint(Vec2 pixel) {
    Camera& camera = *planet().maincam;
    const Vec3 eye = camera.GetNode().Position();
    // The depth of 20 only picks a second point on the line through the pixel; the ray uses the
    // direction and reaches 350 units.
    const Vec3 aim = camera.ScreenToWorldPoint(Vec3(pixel, 20.0f));
    const auto hit =
        Raycast(eye, SafeNormalize(aim - eye), 350.0f, GameMgr::instance->layermaskMgr->maskCorePlanet);
    // A fatal assertion cannot be used in a function that returns a value, so a miss is recorded
    // and the origin is returned.
    EXPECT_TRUE(hit.has_value()) << "the press misses the planet";
    return hit ? hit->point : Vec3(0.0f);
}

LaunchContext WeaponScene::AimAt(Vec3 hit) {
    return {hit, planet().trPointSpawnWeapon->Position()};
}

nlohmann::json WeaponScene::Out() {
    return WeaponsDump::Capture(world());
}

int WeaponScene::Out(std::string_view templateName) {
    int count = 0;
    for (const auto& entry : Out()) {
        count += entry["template"].get<std::string>().starts_with(templateName) ? 1 : 0;
    }
    return count;
}

int WeaponScene::PoolOut(std::string_view templateName) {
    // The pools outlive the engines of earlier tests: count this scene's instances, not the pools' books.
    int count = 0;
    for (int i = 0; i < world().RootCount(); ++i) {
        const Node& node = *world().Root(i);
        const auto* member = node.GetComponent<PoolMember>();
        // A node without a PoolMember is ruled out before its pool is followed.
        count +=
            node.ActiveSelf() && member != nullptr && member->myPool->prefab->Name() == templateName ? 1 : 0;
    }
    return count;
}

nlohmann::json WeaponScene::StateOf(std::string_view templateName) {
    for (const auto& entry : Out()) {
        if (entry["template"].get<std::string>().starts_with(templateName)) {
            return entry["state"];
        }
    }
    // Becomes a JSON null, which callers can tell from a state with is_object().
    return nullptr;
}

bool WeaponScene::StepUntilTrue(const std::function<bool()>& done, double seconds) {
    // The extra frame makes up for the fraction lost in the cast.
    const int frames = static_cast<int>(seconds / step()) + 1;
    for (int i = 0; i < frames; ++i) {
        if (done()) {
            return true;
        }
        Step(1);
    }
    // The loop tests before each step, so the result of the last step still has to be tested here.
    return done();
}

int WeaponScene::Markers() {
    int count = 0;
    for (int i = 0; i < world().RootCount(); ++i) {
        // A destroyed node can still be listed among the roots, so it is left out explicitly.
        count += world().Root(i)->name == "targetMove" && !world().Root(i)->IsDestroyed() ? 1 : 0;
    }
    return count;
}

int64_t WeaponScene::Solid() {
    return PlanetDump::SolidVoxelCount(volume());
}

ShieldDummy& WeaponScene::AddShield(Vec3 centre, float radius, bool onChild) {
    Node& root = world().CreateNode("ShieldDummy");
    root.localPosition = centre;
    // Kinematic, so that impacts do not push the shield out of the line of fire.
    root.AddComponent<Rigidbody>().settings.isKinematic = true;
    auto& dummy = root.AddComponent<ShieldDummy>();
    Node& holder = onChild ? root.CreateChild("Shield") : root;
    // Tag and layer go on the node that carries the collider, which may be the child, while the
    // hits are recorded by the component on the root.
    holder.tag = std::string(Tags::Shield);
    holder.layer = kLayerShield;
    holder.AddComponent<SphereCollider>().settings.radius = radius;
    return dummy;
}

}  // namespace wb::test
