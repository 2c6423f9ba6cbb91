/*
 * Builds six effect templates and registers them under "Effects/" paths. Three are plain blasts
 * that differ in size, ring, sound and lifetime; the meteor, electric and shockwave effects each
 * carry a controller whose radius and time are set here. The builders put that component on the
 * template root and assemble the light, particles and sound around it, largely with the weaponlook
 * helpers. In the electric and shockwave builders the growing mesh reads its end scale and
 * duration back from the controller, so those fields must be set first.
 */
#include "content/weapons/ArcFlicker.h"
#include "content/weapons/GrowAndFade.h"
#include "content/weapons/ProjectileTemplates.h"
#include "content/weapons/WeaponLook.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoDeSpawn.h"
#include "game/weapons/AsteroidExplosionController.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/ElectricExplosionEffect.h"
#include "game/weapons/ShockwaveEffect.h"

namespace wb {

namespace {

using namespace weaponlook;

const Color kFlame{1.0f, 0.62f, 0.18f, 1.0f};
const Color kElectric{0.35f, 0.85f, 1.0f, 1.0f};

/// A purely visual blast that still goes back to its pool on a planet switch, and by itself after
/// `seconds`.
void VisualBlast(Template& tmpl, ResourceRegistry& resources, float scale, float ring, std::string_view sound,
                 float volume, float seconds) {
    Node& root = tmpl.Root();
    root.AddComponent<BaseEffectController>();
    // A ring of 0 leaves the shock ring out; a positive value is the scale it grows to, and
    // `scale` does not affect it.
    AddBlast(root, scale, ring, kFlame);
    AddSound(root, resources, sound, volume);
    root.AddComponent<AutoDeSpawn>().timeDelay = seconds;
}

void BuildMeteorExplosion(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    // Clears a disc of the skin about as wide as the crater's scorched rim.
    auto& clear = root.AddComponent<AsteroidExplosionController>();
    clear.maxRadiusClear = 3.4f;
    clear.timeClear = 0.9f;
    // The ring ends at 3.6, just past the 3.4 cleared radius, and gets there in AddBlast's fixed
    // 0.6 seconds, ahead of the 0.9 second clearing.
    AddBlast(root, 1.35f, 3.6f, Color(1.0f, 0.5f, 0.12f, 1.0f));
    // Burning rock thrown out of the hole.
    Node& debris = root.CreateChild("Debris");
    ParticleSystem& chunks =
        Burst(debris, 14, 1.1f, 5.0f, 0.35f, Color(1.0f, 0.55f, 0.2f, 1.0f), Color(0.3f, 0.05f, 0.0f, 0.0f),
              0.5f, Additive(Color(0.55f, 0.45f, 0.35f, 1.0f)));
    chunks.settings.main.gravityModifier = 0.5f;
    // Burst has already chosen a sphere shape, so the cone has to be set after the call. The shape
    // radius stays at Burst's quarter of the particle size: 0.35 * 0.25 = 0.0875.
    chunks.settings.shape.shapeType = ParticleSystem::ShapeType::Cone;
    chunks.settings.shape.angle = 55.0f;
    // The explosion's forward axis points at the planet centre: the debris flies back out.
    debris.localRotation = Euler(180.0f, 0.0f, 0.0f);
    AddSound(root, resources, "Sounds/explosion_big", 0.9f);
}

/// An electric arc that flickers around its node.
void AddArc(Node& parent, const char* name, float radius, float width) {
    Node& node = parent.CreateChild(name);
    auto& line = node.AddComponent<LineRenderer>();
    line.settings.material = Additive(Color(0.5f));
    // Points are read in the node's own space, so the arc follows the explosion wherever its
    // template is placed. No points are set here.
    line.settings.useWorldSpace = false;
    line.settings.startWidth = width;
    // Tapers the arc toward its far end: a width of 0.22 ends at 0.066.
    line.settings.endWidth = width * 0.3f;
    line.settings.startColor = Color(0.9f, 0.98f, 1.0f, 1.0f);
    // Takes the red, green and blue of kElectric and replaces its alpha with 0.6.
    line.settings.endColor = Color(Vec3(kElectric), 0.6f);
    auto& arc = node.AddComponent<ArcFlicker>();
    arc.settings.radius = radius;
}

void BuildElectricExplosion(Template& tmpl, ResourceRegistry& resources) {
    Node& root = tmpl.Root();
    // The two systems the effect sizes to its crater: a soft blue sphere of light on the root, and a
    // brighter flickering heart in the first child. Both wait to be played by the effect.
    ParticleSystem& aura =
        Stream(root, 14.0f, 1.0f, 0.0f, 1.0f, Color(0.2f, 0.5f, 1.0f, 0.3f), Color(0.3f, 0.2f, 1.0f, 0.0f),
               1.3f, Additive(Color(0.35f, 0.45f, 0.6f, 0.6f)));
    aura.settings.main.playOnAwake = false;
    // Stream sets up an endless loop, so looping is turned off and the duration shortened
    // afterwards. At 14 particles a second for 0.8 seconds, about 11 are emitted, well under
    // Stream's cap of 22.
    aura.settings.main.loop = false;
    aura.settings.main.duration = 0.8f;
    aura.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    aura.settings.shape.radius = 0.4f;
    // Created before the shell, arcs and sparks so that it stays the root's first child; a child
    // added above this line would take its place.
    Node& heart = root.CreateChild("Heart");
    ParticleSystem& core =
        Stream(heart, 16.0f, 1.0f, 1.5f, 1.0f, Color(0.55f, 0.8f, 1.0f, 0.5f), Color(0.3f, 0.5f, 1.0f, 0.0f),
               0.35f, Additive(Color(0.4f, 0.45f, 0.55f, 0.7f)));
    core.settings.main.playOnAwake = false;
    core.settings.main.loop = false;
    core.settings.main.duration = 0.9f;
    core.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    core.settings.shape.radius = 0.5f;

    auto& effect = root.AddComponent<ElectricExplosionEffect>();
    // The shell and arcs below derive their size and timing from these two fields, so changing
    // them here rescales the visuals too.
    effect.radiusExplosion = 3.2f;
    effect.timeExplosion = 1.1f;

    // A shell of light that swells with the crater, arcs that lash out of it, and sparks.
    Node& shell = AddMesh(root, "Shell", weaponmesh::MakeSmoothSphere(1.0f, 24, 14),
                          AdditiveSolid(Color(0.08f, 0.18f, 0.35f, 0.5f)));
    auto& swell = shell.AddComponent<GrowAndFade>();
    swell.settings.startScale = 0.3f;
    swell.settings.endScale = effect.radiusExplosion;
    // The shell outlasts the crater's growth by 0.2 seconds, 1.3 against 1.1, so its light is
    // still there when the radius is reached.
    swell.settings.seconds = effect.timeExplosion + 0.2f;
    swell.settings.ease = Ease::OutSine;
    for (const char* name : {"Arc1", "Arc2", "Arc3", "Arc4", "Arc5"}) {
        // Arcs reach 15 percent past the explosion radius, 3.2 * 1.15 = 3.68, so they show outside
        // the shell.
        AddArc(root, name, effect.radiusExplosion * 1.15f, 0.22f);
    }
    Node& sparks = root.CreateChild("Sparks");
    ParticleSystem& spray =
        Burst(sparks, 40, 0.7f, 9.0f, 0.14f, Color(0.8f, 0.95f, 1.0f, 1.0f), Color(0.3f, 0.5f, 1.0f, 0.0f),
              0.4f, Additive(Color(0.5f, 0.55f, 0.6f, 1.0f)));
    spray.settings.main.gravityModifier = 0.3f;
    AddSound(root, resources, "Sounds/electric_zap", 1.0f);
    // Each AddSound call makes its own child with its own source, so the zap and the quieter boom
    // play together.
    AddSound(root, resources, "Sounds/explosion_big", 0.6f);
}

void BuildShockwave(Template& tmpl) {
    Node& root = tmpl.Root();
    auto& wave = root.AddComponent<ShockwaveEffect>();
    // The ring mesh has an outer size of 1, so this radius serves directly as its end scale: the
    // ring grows from 0.2 to 4.5 over the same 0.7 seconds.
    wave.maxRadiusClear = 4.5f;
    wave.timeClear = 0.7f;
    Node& ring =
        AddMesh(root, "Ring", weaponmesh::MakeRing(0.8f, 1.0f, 64), Additive(Color(0.7f, 0.8f, 1.0f, 0.9f)));
    auto& grow = ring.AddComponent<GrowAndFade>();
    grow.settings.startScale = 0.2f;
    grow.settings.endScale = wave.maxRadiusClear;
    grow.settings.seconds = wave.timeClear;
    grow.settings.ease = Ease::OutCubic;
    Node& dust = root.CreateChild("Dust");
    ParticleSystem& puff =
        Burst(dust, 24, 0.7f, 6.0f, 0.6f, Color(0.8f, 0.85f, 1.0f, 0.6f), Color(0.4f, 0.5f, 1.0f, 0.0f), 1.8f,
              Additive(Color(0.45f, 0.45f, 0.5f, 0.8f)));
    // Replaces the sphere shape set by Burst, so the dust starts from a flat circle rather than a
    // ball.
    puff.settings.shape.shapeType = ParticleSystem::ShapeType::Circle;
    puff.settings.shape.radius = 0.5f;
}

}  // namespace

void RegisterWeaponEffects(ResourceRegistry& resources) {
    // The builder holds the registry by reference to look up its sound, so the registry must still
    // exist whenever the builder runs.
    resources.RegisterTemplate("Effects/Rocket explosion", [&resources](Template& t) {
        // Two seconds outlast the slowest layer of the blast, the smoke, which takes a 0.12 second
        // delay plus a 1.8 second lifetime.
        VisualBlast(t, resources, 0.75f, 0.0f, "Sounds/impact_small", 0.7f, 2.0f);
    });
    resources.RegisterTemplate("Effects/Big explosion", [&resources](Template& t) {
        VisualBlast(t, resources, 1.7f, 4.2f, "Sounds/explosion_big", 1.0f, 2.6f);
    });
    resources.RegisterTemplate("Effects/Shell explosion", [&resources](Template& t) {
        VisualBlast(t, resources, 0.45f, 0.0f, "Sounds/impact_small", 0.45f, 1.6f);
    });
    resources.RegisterTemplate("Effects/Meteor explosion",
                               [&resources](Template& t) { BuildMeteorExplosion(t, resources); });
    resources.RegisterTemplate("Effects/Electric explosion",
                               [&resources](Template& t) { BuildElectricExplosion(t, resources); });
    // Plays no sound and so needs no registry, which lets the function be passed without a lambda.
    resources.RegisterTemplate("Effects/Shockwave", BuildShockwave);
}

}  // namespace wb
