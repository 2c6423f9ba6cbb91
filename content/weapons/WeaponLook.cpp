/*
 * Shared building blocks for the look of weapons and their effects: materials, meshes, beam lines,
 * particle systems, trails, blasts and sounds. The material functions return a new material on
 * each call, and the helpers that add components put them on the given node or on a new child.
 * Helpers that return a reference apply defaults first, so callers change single settings
 * afterwards. AddBlast layers several bursts and an optional ring from these pieces, while
 * AddSound copies its source from a registered sound template.
 */
#include "content/weapons/WeaponLook.h"

#include <string>

#include "content/weapons/GrowAndFade.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Resources.h"
#include "game/util/AutoClearTrail.h"
#include "game/weapons/LaserController.h"

namespace wb::weaponlook {

// Each call allocates a material, so a caller with many like parts should make one and share it,
// as the dragon's body segments do.
MaterialPtr Metal(float glossiness) {
    auto material = std::make_shared<Material>(shaders::kStandard);
    material->SetMainColor(Color(1.0f));
    material->SetFloat("_Glossiness", glossiness);
    return material;
}

MaterialPtr Glow(Color color, float glow) {
    auto material = std::make_shared<Material>(shaders::kStandard);
    material->SetMainColor(color);
    // Only the colour channels are multiplied, and alpha stays 1. A blue of 1.0 with a glow of 2.6
    // gives 2.6, so emission may exceed 1.
    material->SetColor("_EmissionColor", Color(Vec3(color) * glow, 1.0f));
    material->SetFloat("_Glossiness", 0.2f);
    return material;
}

MaterialPtr Additive(Color tint) {
    auto material = std::make_shared<Material>(shaders::kParticlesAdditive);
    material->SetColor("_TintColor", tint);
    return material;
}

void AddBeamLine(Node& beam, LaserController& laser, std::string_view name, float startWidth, float endWidth,
                 Color start, Color end) {
    auto& line = beam.CreateChild(std::string(name)).AddComponent<LineRenderer>();
    line.settings.material = Additive(Color(0.5f));
    line.settings.useWorldSpace = false;
    line.settings.startWidth = startWidth;
    line.settings.endWidth = endWidth;
    line.settings.startColor = start;
    line.settings.endColor = end;
    line.SetPositionCount(2);
    line.SetPosition(0, Vec3(0.0f));
    // The line is one unit long along the beam's +z, in local space, so turning the beam node
    // turns the line with it.
    line.SetPosition(1, Vec3(0.0f, 0.0f, 1.0f));
    // Lines land in the controller's list in call order; the dragon's beams add the glow first and
    // the core second.
    laser.linesRender.push_back(&line);
}

MaterialPtr AdditiveSolid(Color tint) {
    // Plain white instead of the particles' soft dot, so a mesh glows evenly all over.
    static const std::shared_ptr<Texture2D> white = [] {
        // Runs once, on the first call; later materials share this single white pixel.
        auto texture = std::make_shared<Texture2D>(1, 1, false);
        texture->Fill(Color(1.0f));
        return texture;
    }();
    MaterialPtr material = Additive(tint);
    // Set after Additive has made the material, so the tint is kept and only the texture changes.
    material->SetMainTexture(white);
    return material;
}

MaterialPtr Smoke(Color tint) {
    auto material = std::make_shared<Material>(shaders::kParticlesAlpha);
    material->SetColor("_TintColor", tint);
    return material;
}

// Returns the new child, not the parent, so a caller can place or scale the mesh without moving
// its siblings.
Node& AddMesh(Node& parent, std::string_view name, std::shared_ptr<Mesh> mesh, MaterialPtr material) {
    Node& node = parent.CreateChild(std::string(name));
    node.AddComponent<MeshFilter>(std::move(mesh));
    node.AddComponent<MeshRenderer>(std::move(material));
    return node;
}

// A one-shot puff: the rate is zero and the whole count leaves at time 0. The particle cap equals
// the count, so a caller that raises the burst must raise maxParticles as well. Particles start in
// a sphere a quarter of their size in radius unless the caller changes the shape.
ParticleSystem& Burst(Node& node, int count, float lifetime, float speed, float size, Color start, Color end,
                      float endSize, MaterialPtr material) {
    auto& particles = node.AddComponent<ParticleSystem>();
    particles.settings.main.loop = false;
    particles.settings.main.duration = 0.05f;
    particles.settings.main.startLifetime = lifetime;
    particles.settings.main.startSpeed = speed;
    particles.settings.main.startSize = size;
    particles.settings.main.startColor = start;
    particles.settings.main.maxParticles = count;
    particles.settings.emission.rateOverTime = 0.0f;
    particles.settings.emission.bursts = {{0.0f, count}};
    particles.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    particles.settings.shape.radius = size * 0.25f;
    particles.settings.overLifetime.endColor = end;
    particles.settings.overLifetime.endSize = endSize;
    particles.settings.material = std::move(material);
    return particles;
}

// A looping emitter for steady effects. Unlike Burst it leaves the emission shape at the
// component's default, so callers that care set it themselves.
ParticleSystem& Stream(Node& node, float rate, float lifetime, float speed, float size, Color start,
                       Color end, float endSize, MaterialPtr material) {
    auto& particles = node.AddComponent<ParticleSystem>();
    particles.settings.main.loop = true;
    particles.settings.main.duration = 1.0f;
    particles.settings.main.startLifetime = lifetime;
    particles.settings.main.startSpeed = speed;
    particles.settings.main.startSize = size;
    particles.settings.main.startColor = start;
    // About rate * lifetime particles are alive at once, and 8 more give headroom: 16 a second
    // living 1 second gives 16 + 8 = 24. A caller that later raises the rate or lifetime must
    // raise this cap too.
    particles.settings.main.maxParticles = static_cast<int>(rate * lifetime) + 8;
    particles.settings.emission.rateOverTime = rate;
    particles.settings.overLifetime.endColor = end;
    particles.settings.overLifetime.endSize = endSize;
    particles.settings.material = std::move(material);
    return particles;
}

TrailRenderer& AddTrail(Node& node, float seconds, float width, Color start, Color end) {
    auto& trail = node.AddComponent<TrailRenderer>();
    trail.settings.material = Additive(Color(0.5f));
    trail.settings.time = seconds;
    trail.settings.startWidth = width;
    // The trail narrows to a point at its oldest end.
    trail.settings.endWidth = 0.0f;
    trail.settings.startColor = start;
    trail.settings.endColor = end;
    trail.settings.minVertexDistance = 0.05f;
    node.AddComponent<AutoClearTrail>();
    return trail;
}

// Here `scale` multiplies particle sizes and speeds but not counts or lifetimes, so a big blast
// lasts as long as a small one. `ring` is an absolute scale, and `fire` colours only the outer
// flame.
void AddBlast(Node& root, float scale, float ring, Color fire) {
    // A flash that snaps in over a frame or two and is gone.
    Node& flash = root.CreateChild("Flash");
    ParticleSystem& pop =
        Burst(flash, 1, 0.14f, 0.0f, 3.2f * scale, Color(1.0f, 0.97f, 0.85f, 1.0f),
              Color(1.0f, 0.6f, 0.2f, 0.0f), 1.6f, Additive(Color(0.6f, 0.58f, 0.55f, 1.0f)));
    // With no shape and zero speed, the single flash particle stays on the node's centre instead
    // of starting somewhere in Burst's sphere.
    pop.settings.shape.enabled = false;

    // The fireball: a hot white core inside a wider ball of flame that reddens as it goes.
    Node& core = root.CreateChild("FireCore");
    Burst(core, 8, 0.4f, 0.9f * scale, 1.5f * scale, Color(1.0f, 0.95f, 0.7f, 1.0f),
          Color(1.0f, 0.5f, 0.1f, 0.0f), 1.4f, Additive(Color(0.55f, 0.5f, 0.45f, 0.9f)));
    Node& flame = root.CreateChild("Fireball");
    Burst(flame, 16, 0.75f, 2.4f * scale, 1.1f * scale, fire, Color(0.5f, 0.08f, 0.02f, 0.0f), 2.0f,
          Additive(Color(0.5f, 0.45f, 0.4f, 0.85f)));

    // Smoke rises out of the fire once it dims.
    Node& smoke = root.CreateChild("Smoke");
    ParticleSystem& puff = Burst(smoke, 12, 1.8f, 1.1f * scale, 1.1f * scale, Color(0.22f, 0.2f, 0.19f, 0.6f),
                                 Color(0.05f, 0.05f, 0.05f, 0.0f), 2.8f, Smoke(Color(0.5f)));
    puff.settings.main.startDelay = 0.12f;

    // Sparks thrown wide that fall back.
    Node& sparks = root.CreateChild("Sparks");
    ParticleSystem& spray =
        Burst(sparks, 28, 0.8f, 7.5f * scale, 0.13f * scale, Color(1.0f, 0.85f, 0.45f, 1.0f),
              Color(1.0f, 0.3f, 0.05f, 0.0f), 0.5f, Additive(Color(0.6f, 0.55f, 0.5f, 1.0f)));
    spray.settings.main.gravityModifier = 0.6f;

    // Zero or less means no ring. Otherwise it starts at 15 percent of its final scale: 4.2 grows
    // from 0.63.
    if (ring > 0.0f) {
        Node& wave = AddMesh(root, "ShockRing", weaponmesh::MakeRing(0.78f, 1.0f, 48),
                             Additive(Color(0.6f, 0.42f, 0.25f, 0.8f)));
        auto& grow = wave.AddComponent<GrowAndFade>();
        grow.settings.startScale = 0.15f * ring;
        grow.settings.endScale = ring;
        grow.settings.seconds = 0.6f;
        grow.settings.ease = Ease::OutCubic;
    }
}

void AddSound(Node& node, ResourceRegistry& resources, std::string_view path, float volume) {
    // An unregistered path adds nothing and raises no error, so the sound template must be
    // registered before the builder that uses it runs.
    if (!resources.HasTemplate(path)) {
        return;
    }
    const TemplatePtr sound = resources.LoadTemplate(path);
    // Only the template's root is searched; a source on a child node would not be found, and the
    // effect would stay silent.
    const AudioSource* source = sound ? sound->Root().GetComponent<AudioSource>() : nullptr;
    if (source == nullptr) {
        return;
    }
    // Takes just the clip and mixer group from the template. Volume comes from the caller, and the
    // sound plays once as the effect wakes, whatever the template says.
    auto& copy = node.CreateChild("Sound").AddComponent<AudioSource>();
    copy.settings.clip = source->settings.clip;
    copy.settings.outputAudioMixerGroup = source->settings.outputAudioMixerGroup;
    copy.settings.volume = volume;
    copy.settings.loop = false;
    copy.settings.playOnAwake = true;
}

}  // namespace wb::weaponlook
