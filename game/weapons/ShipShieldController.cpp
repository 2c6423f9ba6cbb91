/*
 * Flies a ship to its hover point, spreads its three subships and raises a shield between them
 * whose colour shows the health left. Launch calls FlyToTarget, and tween completions lead on
 * through the turn and ActiveShield to OnSubshipsSpread, which starts the flicker routine. Damage
 * goes through the Health setter, which picks the tint or despawns the ship at zero. The setter
 * and the flicker share currentColorShield, so the flicker returns to the colour of the latest
 * health.
 */
#include "game/weapons/ShipShieldController.h"

#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"

namespace wb {

namespace {

constexpr const char* kTint = "_TintColor";
// The ship hovers this far from the world origin, above the touched point.
constexpr float kHoverDistance = 10.0f;
constexpr float kTurnSeconds = 0.5f;
constexpr float kSpreadSeconds = 1.0f;
// The order matters: index i ties a name to its entry in subShips, to its home position and to the
// shield's child i, which marks its corner.
constexpr std::array<const char*, 3> kSubshipNames{"subship", "subship (1)", "subship (2)"};

}  // namespace

void ShipShieldController::Awake() {
    Node* root = &GetNode();
    trShield = TransformUltil::FindTransformRecursive(root, "Shield");
    if (Node* laser = TransformUltil::FindTransformRecursive(root, "Laser")) {
        lineLaser = laser->GetComponent<LineRenderer>();
    }
    for (size_t i = 0; i < subShips.size(); ++i) {
        Node* subship = TransformUltil::FindTransformRecursive(root, kSubshipNames[i]);
        subShips[i] = subship;
        // Taken once, before a spread has moved anything, so that OnEnable can put the subships
        // back.
        def_localpos_subshield[i] = subship != nullptr ? subship->localPosition : Vec3(0.0f);
    }
    trContainSubship = TransformUltil::FindTransformRecursive(root, "containSubship");
    if (Node* shield = trShield.Get()) {
        if (auto* renderer = shield->GetComponent<MeshRenderer>();
            renderer != nullptr && renderer->settings.material) {
            // A copy of its own: template copies share the template's material.
            mat_shield = std::make_shared<Material>(*renderer->settings.material);
            renderer->settings.material = mat_shield;
        }
    }
}

void ShipShieldController::OnEnable() {
    BaseWeaponController::OnEnable();
    // The flicker routine never ends by itself, and one left from an earlier use would go on
    // tinting a shield that is down.
    StopAllRoutines();
    shieldUp_ = false;
    flickerOff_ = false;
    flickers_ = 0;
    // Goes through the setter so that the tint is reset along with the number; the material keeps
    // its last colour between uses.
    Health(MaxHealth);
    if (Node* container = trContainSubship.Get()) {
        tween::Kill(*container);
        container->SetLocalEulerAngles(Vec3(0.0f, static_cast<float>(Random::Range(0, 360)), 0.0f));
    }
    if (Node* shield = trShield.Get()) {
        shield->SetActive(false);
    }
    if (LineRenderer* line = lineLaser.Get()) {
        line->GetNode().SetActive(false);
    }
    for (size_t i = 0; i < subShips.size(); ++i) {
        if (Node* subship = subShips[i].Get()) {
            tween::Kill(*subship);
            // Comes after the kill, since a spread tween still running would move the subship away
            // again.
            subship->localPosition = def_localpos_subshield[i];
        }
    }
}

void ShipShieldController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Tweens outlive a deactivated node: none may finish the approach of a ship that is back in its pool.
    tween::Kill(GetNode());
    for (const NodeRef& ref : subShips) {
        if (Node* subship = ref.Get()) {
            tween::Kill(*subship);
        }
    }
    if (Node* container = trContainSubship.Get()) {
        tween::Kill(*container);
    }
}

void ShipShieldController::Health(float value) {
    _health = value;
    if (value <= 0.0f) {
        // Returns straight after the despawn, so the tint and currentColorShield keep their last
        // values until the next enable.
        SimplePool::Despawn(GetNode());
        return;
    }
    // Half the health gives the colour halfway between colorBreak and colorStart. The clamp holds
    // the blend at colorStart if health is above MaxHealth.
    currentColorShield = Lerp(colorBreak, colorStart, glm::clamp(value / MaxHealth, 0.0f, 1.0f));
    SetTint(currentColorShield);
    std::ostringstream text;
    text << value;
    Log::Info(text.str());
}

void ShipShieldController::SetTint(Color color) {
    if (mat_shield) {
        mat_shield->SetColor(kTint, color);
    }
}

void ShipShieldController::TakeDamage(float _damage) {
    BaseWeaponController::TakeDamage(_damage);
    Health(Health() - _damage);
}

void ShipShieldController::FlyToTarget(Vec3 targetpos) {
    Node& node = GetNode();
    tween::Kill(node);
    node.SetForward(SafeNormalize(targetpos - node.Position()));
    // The stop lies on the line from the origin through the touched point: a touch at (0, 8, 0)
    // gives (0, 10, 0).
    tween::Move(node, SafeNormalize(targetpos) * kHoverDistance, speed)
        .SetSpeedBased()
        .SetEase(Ease::OutSine)
        .OnComplete([this] {
            Node& ship = GetNode();
            tween::Rotate(ship, LookRotation(-ship.Position(), kUp), kTurnSeconds)
                .SetEase(Ease::InSine)
                .OnComplete([this] { ActiveShield(); });
        });
}

void ShipShieldController::ActiveShield() {
    Node* shield = trShield.Get();
    Node* container = trContainSubship.Get();
    if (shield == nullptr || container == nullptr) {
        return;
    }
    for (size_t i = 0; i < subShips.size(); ++i) {
        Node* subship = subShips[i].Get();
        if (subship == nullptr || static_cast<int>(i) >= shield->ChildCount()) {
            continue;
        }
        tween::Kill(*subship);
        // The corner is turned into the container's space because MoveLocal works in the space of
        // the subship's parent. This fits subships that sit directly under the container, and the
        // corners then turn along with it.
        const Vec3 corner = container->InverseTransformPoint(shield->Child(static_cast<int>(i))->Position());
        TweenHandle spread = tween::MoveLocal(*subship, corner, kSpreadSeconds).SetEase(Ease::OutSine);
        // The spreads all last the same second, so one completion speaks for them all. The shield
        // therefore rises only if the first subship and the shield's first child exist.
        if (i == 0) {
            spread.OnComplete([this] { OnSubshipsSpread(); });
        }
    }
}

void ShipShieldController::OnSubshipsSpread() {
    Node* shield = trShield.Get();
    Node* container = trContainSubship.Get();
    if (shield == nullptr || container == nullptr) {
        return;
    }
    shield->SetActive(true);
    if (LineRenderer* line = lineLaser.Get()) {
        line->GetNode().SetActive(true);
        line->SetPositionCount(4);
        for (int i = 0; i < 4; ++i) {
            // The index runs 0, 1, 2, 0, so the fourth point closes the triangle.
            const Node* subship = subShips[static_cast<size_t>(i % 3)].Get();
            line->SetPosition(i, subship != nullptr ? subship->localPosition : Vec3(0.0f));
        }
    }
    tween::Kill(*container);
    // A slow endless turn, one way or the other.
    const float turn = Random::Range(0, 100) < 50 ? 360.0f : -360.0f;
    // Speed-based, so the value drawn is 4, 5 or 6 degrees per second and a full turn takes 90, 72
    // or 60 seconds. Each loop goes on from the angle where the last one ended.
    tween::RotateLocal(*container, Vec3(0.0f, turn, 0.0f), static_cast<float>(Random::Range(4, 7)),
                       RotateMode::LocalAxisAdd)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    shieldUp_ = true;
    StartRoutine(ieShieldEffect());
}

Routine ShipShieldController::ieShieldEffect() {
    while (true) {
        flickerOff_ = false;
        SetTint(currentColorShield);
        co_await WaitSeconds{Random::Range(1.0f, 6.0f)};
        // The bound is drawn anew at every test, as the flicker's length is meant to wander.
        for (int i = 0; i < Random::Range(3, 15); ++i) {
            // The bound is never below 3 nor above 14, so a burst has 3 to 14 blinks. Each takes
            // one frame off and one frame on, 6 to 28 frames in all.
            flickerOff_ = true;
            SetTint(colorShield_Off);
            co_await NextFrame{};
            flickerOff_ = false;
            // Reads the colour afresh, so damage taken during a burst shows at the next blink.
            SetTint(currentColorShield);
            co_await NextFrame{};
        }
        // Counts whole bursts, not single blinks.
        ++flickers_;
    }
}

nlohmann::json ShipShieldController::DumpState() const {
    return {{"health", _health}, {"shield", shieldUp_}, {"flickerOff", flickerOff_}, {"flickers", flickers_}};
}

void ShipShieldController::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::ShipShield);
    if (!prefab) {
        return;
    }
    const Vec2 u = Random::InsideUnitCircle();
    Node& ship = SimplePool::Spawn(prefab, context.launchPoint + Vec3(u.x, u.y, 0.0f), kIdentity);
    if (auto* controller = ship.GetComponent<ShipShieldController>()) {
        // Called after the spawn because the heading and the path start from the ship's spawned
        // position.
        controller->FlyToTarget(context.hitPoint);
    }
}

}  // namespace wb
