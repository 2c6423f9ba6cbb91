#include <array>
#include <memory>
#include <string>

#include "content/scenes/GameLayers.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/SerpentWave.h"
#include "content/weapons/ShieldAndDragon.h"
#include "content/weapons/WeaponLook.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ChainFollowRig.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/TwinDragonController.h"

namespace wb {

namespace {

using namespace weaponlook;
using weaponmesh::MeshBuilder;
using weaponmesh::Place;

const Color kArmour{0.44f, 0.46f, 0.55f, 1.0f};
const Color kArmourLight{0.72f, 0.74f, 0.82f, 1.0f};
const Color kDark{0.17f, 0.16f, 0.22f, 1.0f};
const Color kHorn{0.78f, 0.74f, 0.66f, 1.0f};
const Color kViolet{0.68f, 0.28f, 1.0f, 1.0f};
const Color kEyeLeft{1.0f, 0.25f, 0.75f, 1.0f};
const Color kEyeRight{1.0f, 0.72f, 0.18f, 1.0f};

constexpr int kSegments = 30;
// Each body segment trails the one before at this distance.
constexpr float kSpacing = 0.4f;
// The body's and the heads' size against their meshes.
constexpr float kGirth = 1.25f;
constexpr float kHeadSize = 1.45f;
constexpr const char* kAttack = "TwinDragon_Attack_1";

/// Places what follows so that its +z runs along `direction` from `from`.
void Along(MeshBuilder& mesh, Vec3 from, Vec3 direction) {
    mesh.SetTransform(Place(from, FromToRotation(kForward, direction)));
}

/// One armoured body ring, +z toward the head: a plated barrel, a lighter belly plate, a dorsal blade.
std::shared_ptr<Mesh> MakeSegment() {
    MeshBuilder mesh;
    mesh.Frustum(Vec3(0.0f, 0.0f, -0.24f), 0.3f, 0.22f, 0.29f, 8, kArmour);
    mesh.Frustum(Vec3(0.0f, 0.0f, 0.06f), 0.16f, 0.29f, 0.24f, 8, kDark);
    mesh.Box(Vec3(0.0f, -0.2f, 0.0f), Vec3(0.3f, 0.1f, 0.36f), kArmourLight);
    const std::array<Vec2, 4> blade{{{0.0f, -0.18f}, {0.05f, -0.18f}, {0.36f, -0.04f}, {0.0f, 0.18f}}};
    // The blade's outline stands up (x: height, y: along the body).
    mesh.SetTransform(Place(Vec3(0.0f, 0.24f, 0.0f), AngleAxis(-90.0f, kForward) * AngleAxis(90.0f, kRight)));
    mesh.Extrude(blade, 0.04f, kHorn);
    mesh.ResetTransform();
    for (const float side : {-1.0f, 1.0f}) {
        mesh.Box(Vec3(side * 0.27f, 0.02f, -0.04f), Vec3(0.08f, 0.16f, 0.22f), kArmourLight);
    }
    return mesh.Build("Dragon segment");
}

/// The violet seam between two rings.
std::shared_ptr<Mesh> MakeSeam() {
    MeshBuilder mesh;
    mesh.Frustum(Vec3(0.0f, 0.0f, 0.0f), 0.05f, 0.305f, 0.305f, 8, Color(1.0f), false);
    // A glowing keel line under the belly plate.
    mesh.Box(Vec3(0.0f, -0.255f, 0.0f), Vec3(0.06f, 0.02f, 0.3f), Color(1.0f));
    return mesh.Build("Dragon seam");
}

/// The tail's last ring ends in a forked blade.
std::shared_ptr<Mesh> MakeTailBlade() {
    MeshBuilder mesh;
    for (const float side : {-1.0f, 1.0f}) {
        Along(mesh, Vec3(0.0f, 0.0f, -0.1f), Vec3(side * 0.5f, 0.15f, -1.0f));
        mesh.Frustum(Vec3(0.0f), 0.9f, 0.12f, 0.0f, 4, kHorn);
    }
    mesh.ResetTransform();
    return mesh.Build("Dragon tail");
}

/// The left head: long and narrow, with a pointed snout and two long horns swept back.
std::shared_ptr<Mesh> MakeHeadLeft() {
    MeshBuilder mesh;
    mesh.Sphere(Vec3(0.0f, 0.03f, 0.0f), Vec3(0.19f, 0.15f, 0.22f), 8, 5, kArmour);
    mesh.Frustum(Vec3(0.0f, 0.02f, 0.12f), 0.46f, 0.13f, 0.04f, 6, kArmourLight);
    mesh.Frustum(Vec3(0.0f, -0.09f, 0.06f), 0.4f, 0.09f, 0.03f, 6, kDark);
    for (const float side : {-1.0f, 1.0f}) {
        Along(mesh, Vec3(side * 0.11f, 0.12f, -0.04f), Vec3(side * 0.25f, 0.45f, -1.0f));
        mesh.Frustum(Vec3(0.0f), 0.62f, 0.055f, 0.0f, 5, kHorn);
        // A brow ridge over each eye.
        Along(mesh, Vec3(side * 0.1f, 0.11f, 0.2f), Vec3(side * 0.2f, 0.1f, -1.0f));
        mesh.Frustum(Vec3(0.0f), 0.22f, 0.035f, 0.0f, 4, kDark);
    }
    mesh.ResetTransform();
    return mesh.Build("Dragon head left");
}

/// The right head: broad and blunt, a row of crest blades along its skull and tusks under its jaw.
std::shared_ptr<Mesh> MakeHeadRight() {
    MeshBuilder mesh;
    mesh.Sphere(Vec3(0.0f, 0.02f, 0.0f), Vec3(0.22f, 0.16f, 0.2f), 8, 5, kArmour);
    mesh.Box(Vec3(0.0f, 0.01f, 0.26f), Vec3(0.24f, 0.14f, 0.32f), kArmourLight);
    mesh.Box(Vec3(0.0f, -0.1f, 0.22f), Vec3(0.22f, 0.07f, 0.3f), kDark);
    const std::array<Vec2, 3> crest{{{0.0f, -0.07f}, {0.22f, -0.12f}, {0.0f, 0.07f}}};
    for (int i = 0; i < 3; ++i) {
        mesh.SetTransform(Place(Vec3(0.0f, 0.14f, 0.12f - 0.13f * static_cast<float>(i)),
                                AngleAxis(-90.0f, kForward) * AngleAxis(90.0f, kRight),
                                Vec3(1.0f - 0.15f * static_cast<float>(i))));
        mesh.Extrude(crest, 0.035f, kHorn);
    }
    for (const float side : {-1.0f, 1.0f}) {
        Along(mesh, Vec3(side * 0.09f, -0.12f, 0.32f), Vec3(side * 0.2f, -0.5f, 1.0f));
        mesh.Frustum(Vec3(0.0f), 0.2f, 0.035f, 0.0f, 4, kHorn);
        Along(mesh, Vec3(side * 0.17f, 0.0f, -0.05f), Vec3(side * 1.0f, 0.1f, -0.6f));
        mesh.Frustum(Vec3(0.0f), 0.28f, 0.06f, 0.0f, 4, kDark);
    }
    mesh.ResetTransform();
    return mesh.Build("Dragon head right");
}

/// A violet beam with a white-hot core along the node's +z, and a burst of light where it ends.
void AddBeam(Node& head, const char* name, Vec3 mouth) {
    Node& beam = head.CreateChild(name);
    beam.localPosition = mouth;
    // Down and ahead of the head: at the planet once the dragon flies with its back to space.
    beam.localRotation = Euler(62.0f, 0.0f, 0.0f);
    auto& laser = beam.AddComponent<LaserController>();
    laser.isLookTotarget = false;
    AddBeamLine(beam, laser, "Glow", 0.34f, 0.34f * 1.3f, Color(0.75f, 0.3f, 1.0f, 0.85f),
                Color(0.55f, 0.15f, 1.0f, 0.7f));
    AddBeamLine(beam, laser, "Core", 0.09f, 0.09f * 1.3f, Color(1.0f, 0.95f, 1.0f, 1.0f),
                Color(0.95f, 0.85f, 1.0f, 1.0f));

    Node& end = beam.CreateChild("EndLaser");
    end.localRotation = Euler(180.0f, 0.0f, 0.0f);
    ParticleSystem& sparks =
        Stream(end, 90.0f, 0.3f, 4.5f, 0.22f, Color(0.95f, 0.75f, 1.0f, 1.0f), Color(0.5f, 0.1f, 1.0f, 0.0f),
               0.2f, Additive(Color(0.7f, 0.55f, 0.8f, 0.9f)));
    sparks.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    sparks.settings.shape.angle = 55.0f;
    sparks.settings.shape.radius = 0.15f;
    Node& flare = end.CreateChild("Flare");
    ParticleSystem& glow =
        Stream(flare, 30.0f, 0.12f, 0.0f, 1.0f, Color(0.9f, 0.7f, 1.0f, 0.9f), Color(0.6f, 0.2f, 1.0f, 0.0f),
               1.4f, Additive(Color(0.6f, 0.5f, 0.7f, 0.9f)));
    glow.settings.shape.enabled = false;
    laser.endLaser = end.Ref();
    beam.SetActive(false);
}

/// The neck from the shoulders to a head.
void AddNeck(MeshBuilder& mesh, Vec3 from, Vec3 to) {
    Along(mesh, from, to - from);
    mesh.Frustum(Vec3(0.0f), glm::length(to - from), 0.24f, 0.15f, 7, kArmour);
    mesh.ResetTransform();
}

std::shared_ptr<AnimationClip> IdleState() {
    auto idle = std::make_shared<AnimationClip>();
    idle->name = "Idle";
    idle->length = 0.05f;
    idle->AddTrack("Heads/HeadLeft/LaserBeamLeft", AnimProperty::Active, Interpolation::Step).Key(0.0f, 0.0f);
    idle->AddTrack("Heads/HeadRight/LaserBeamRight", AnimProperty::Active, Interpolation::Step)
        .Key(0.0f, 0.0f);
    idle->AddTrack("Heads/HeadLeft", AnimProperty::LocalEulerAngles).Key(0.0f, Vec3(0.0f, -14.0f, 0.0f));
    idle->AddTrack("Heads/HeadRight", AnimProperty::LocalEulerAngles).Key(0.0f, Vec3(0.0f, 14.0f, 0.0f));
    return idle;
}

/// The attack: the left head rears, dips and sweeps its beam across, then the right head answers from
/// the other side; the events start and stop each head's burning as its beam shows and hides.
std::shared_ptr<AnimationClip> AttackState() {
    auto attack = std::make_shared<AnimationClip>();
    attack->name = kAttack;
    attack->length = 3.4f;
    attack->AddTrack("Heads/HeadLeft", AnimProperty::LocalEulerAngles, Interpolation::Smooth)
        .Key(0.0f, Vec3(0.0f, -14.0f, 0.0f))
        .Key(0.3f, Vec3(-18.0f, -20.0f, 0.0f))
        .Key(0.45f, Vec3(8.0f, -34.0f, 0.0f))
        .Key(1.4f, Vec3(14.0f, -8.0f, 0.0f))
        .Key(2.4f, Vec3(8.0f, 16.0f, 0.0f))
        .Key(3.0f, Vec3(0.0f, -14.0f, 0.0f));
    attack->AddTrack("Heads/HeadRight", AnimProperty::LocalEulerAngles, Interpolation::Smooth)
        .Key(0.0f, Vec3(0.0f, 14.0f, 0.0f))
        .Key(0.8f, Vec3(-18.0f, 20.0f, 0.0f))
        .Key(0.95f, Vec3(8.0f, 34.0f, 0.0f))
        .Key(1.9f, Vec3(14.0f, 8.0f, 0.0f))
        .Key(2.9f, Vec3(8.0f, -16.0f, 0.0f))
        .Key(3.4f, Vec3(0.0f, 14.0f, 0.0f));
    attack->AddTrack("Heads/HeadLeft/LaserBeamLeft", AnimProperty::Active, Interpolation::Step)
        .Key(0.0f, 0.0f)
        .Key(0.45f, 1.0f)
        .Key(2.4f, 0.0f);
    attack->AddTrack("Heads/HeadRight/LaserBeamRight", AnimProperty::Active, Interpolation::Step)
        .Key(0.0f, 0.0f)
        .Key(0.95f, 1.0f)
        .Key(2.9f, 0.0f);
    attack->AddEvent(0.45f, "HeadLeftAttack");
    attack->AddEvent(0.95f, "HeadRightAttack");
    attack->AddEvent(2.4f, "StopLaserHeadLeft");
    attack->AddEvent(2.9f, "StopLaserHeadRight");
    return attack;
}

void BuildTwinDragon(Template& tmpl) {
    Node& root = tmpl.Root();
    UseWeaponLayer(root, kLayerWeapon);

    // The heads and their necks at the front.
    Node& heads = root.CreateChild("Heads");
    heads.localPosition = Vec3(0.0f, 0.0f, 0.12f);
    const Vec3 leftAt(-0.46f, 0.12f, 0.62f);
    const Vec3 rightAt(0.46f, 0.12f, 0.62f);
    MeshBuilder necks;
    AddNeck(necks, Vec3(-0.08f, -0.05f, -0.2f), leftAt);
    AddNeck(necks, Vec3(0.08f, -0.05f, -0.2f), rightAt);
    AddMesh(heads, "Necks", necks.Build("Dragon necks"), Metal(0.5f));
    const auto addHead = [&heads](const char* name, Vec3 at, float yaw, std::shared_ptr<Mesh> model,
                                  Color eye, const char* beam) {
        Node& head = heads.CreateChild(name);
        head.localPosition = at;
        head.localRotation = Euler(0.0f, yaw, 0.0f);
        AddMesh(head, "Model", std::move(model), Metal(0.55f)).localScale = Vec3(kHeadSize);
        MeshBuilder eyes;
        for (const float side : {-1.0f, 1.0f}) {
            eyes.Sphere(Vec3(side * 0.12f, 0.07f, 0.13f), Vec3(0.045f, 0.035f, 0.05f), 6, 4, Color(1.0f));
        }
        AddMesh(head, "Eyes", eyes.Build(std::string(name) + " eyes"), Glow(eye, 3.5f)).localScale =
            Vec3(kHeadSize);
        AddBeam(head, beam, Vec3(0.0f, -0.06f, 0.5f) * kHeadSize);
    };
    addHead("HeadLeft", leftAt, -14.0f, MakeHeadLeft(), kEyeLeft, "LaserBeamLeft");
    addHead("HeadRight", rightAt, 14.0f, MakeHeadRight(), kEyeRight, "LaserBeamRight");

    // The body: siblings under "Body", folded up under the neck whenever a flight starts and trailed out
    // behind it by the rig. Body is turned so that the segments' own -90 degree turn about x leaves them
    // upright in the dragon's frame.
    Node& body = root.CreateChild("Body");
    body.localRotation = Euler(90.0f, 0.0f, 0.0f);
    const std::shared_ptr<Mesh> ring = MakeSegment();
    const std::shared_ptr<Mesh> seam = MakeSeam();
    const MaterialPtr armour = Metal(0.5f);
    const MaterialPtr glow = Glow(kViolet, 2.6f);
    auto& rig = root.AddComponent<ChainFollowRig>();
    rig.settings.spacing = kSpacing;
    for (int k = 0; k < kSegments; ++k) {
        Node& segment = body.CreateChild(k == 0 ? "Segment" : "Segment (" + std::to_string(k) + ")");
        segment.localPosition = Vec3(0.0f, -0.1f, 0.15f);
        segment.localRotation = Euler(-90.0f, 0.0f, 0.0f);
        // Thick behind the heads, thinning to the tail.
        const float t = static_cast<float>(k) / static_cast<float>(kSegments - 1);
        const float girth = kGirth * (k == 0 ? 1.25f : (t < 0.3f ? 1.0f : 1.0f - 0.7f * (t - 0.3f) / 0.7f));
        Node& model = AddMesh(segment, "Plates", ring, armour);
        model.localScale = Vec3(girth);
        Node& light = AddMesh(segment, "Seam", seam, glow);
        light.localPosition = Vec3(0.0f, 0.0f, -0.26f * girth);
        light.localScale = Vec3(girth);
        if (k == kSegments - 1) {
            AddMesh(segment, "Tail", MakeTailBlade(), armour).localScale = Vec3(girth * 1.6f);
        }
        if (k == 0) {
            rig.settings.head = segment.Ref();
        } else {
            rig.settings.segments.emplace_back(segment.Ref());
        }
    }

    auto& wave = root.AddComponent<SerpentWave>();
    wave.settings = {.body = body.Ref(), .amplitude = 0.42f, .wavelength = 14.0f, .frequency = 0.5f};

    auto& animator = root.AddComponent<Animator>();
    animator.AddState(IdleState());
    animator.AddState(AttackState());
    animator.settings.defaultState = "Idle";

    auto& dragon = root.AddComponent<TwinDragonController>();
    // A quick dive, a steady cruise over the planet and a brisker climb away.
    dragon.cuverMove = AnimationCurve({{0.0f, 0.0f, 0.0f, 1.7f},
                                       {0.18f, 0.26f, 1.0f, 1.0f},
                                       {0.85f, 0.86f, 0.95f, 0.95f},
                                       {1.0f, 1.0f, 0.85f, 0.0f}});
}

}  // namespace

void RegisterTwinDragon(ResourceRegistry& resources) {
    resources.RegisterTemplate("Weapons/Cyber Twin Dragon", [](Template& t) { BuildTwinDragon(t); });
}

}  // namespace wb
