// Every component type, copied from a template, keeps every authored value. The content tests link every
// layer, so this one table can name the engine's, the packages', the game's and the sandbox's components.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "content/automation/GameplayStart.h"
#include "content/planets/PlanetSkinBaker.h"
#include "content/sandbox/SandboxController.h"
#include "content/sandbox/SandboxPlanet.h"
#include "content/sandbox/SandboxRock.h"
#include "content/scenes/LoadingScreen.h"
#include "content/ui/ButtonTick.h"
#include "content/ui/SpriteHolderFill.h"
#include "content/ui/WidthFit.h"
#include "content/weapons/ArcFlicker.h"
#include "content/weapons/BeamFlicker.h"
#include "content/weapons/ChargeGlow.h"
#include "content/weapons/GrowAndFade.h"
#include "content/weapons/SerpentWave.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ChainFollowRig.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereFieldCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/LoadingMgr.h"
#include "game/core/MaterialMgr.h"
#include "game/core/SpriteMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/RenderModelTo2D.h"
#include "game/ui/BaseUI.h"
#include "game/ui/PopupChangeWeapon.h"
#include "game/ui/PopupSetting.h"
#include "game/ui/PopupVideoNotAvaiable.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"
#include "game/util/AnimationTriggerBaseEvent.h"
#include "game/util/AutoClearTrail.h"
#include "game/util/AutoDeSpawn.h"
#include "game/util/AutoDisable.h"
#include "game/util/DontDestroyGameobject.h"
#include "game/util/MovingObjectDirection.h"
#include "game/util/MyGameobjectUltil.h"
#include "game/util/MyParticle.h"
#include "game/util/MySpawnParticle.h"
#include "game/util/ObjectComponent.h"
#include "game/util/Pool.h"
#include "game/util/PoolMember.h"
#include "game/util/SpawnOnceGameobject.h"
#include "game/util/TestScript.h"
#include "game/weapons/AsteroidController.h"
#include "game/weapons/AsteroidExplosionController.h"
#include "game/weapons/BaseBullet.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/BaseWeaponController.h"
#include "game/weapons/BigRocketController.h"
#include "game/weapons/ElectricBomb.h"
#include "game/weapons/ElectricExplosionEffect.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/LaserShip1Controller.h"
#include "game/weapons/MissileFollow.h"
#include "game/weapons/RocketController.h"
#include "game/weapons/ShipLaser2.h"
#include "game/weapons/ShipShieldController.h"
#include "game/weapons/ShockwaveEffect.h"
#include "game/weapons/TwinDragonController.h"
#include "game/weapons/Warship1Controller.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintedSurface.h"
#include "packages/voxel/HullRenderer.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb::test {
namespace {

/// Nodes outside the template for settings that name other nodes or components: copying such a setting
/// keeps it as it is (one that names a part of the template would point into the copy instead).
struct Outside {
    // Inactive node made by the instantiate test; every other pointer here is a component on this
    // same node. The struct owns none of them, so it must not be used after that node is gone.
    Node* node = nullptr;
    UIRect* rect = nullptr;
    // Shared by the VoxelFieldCollider and MarchingCubesHullComponent cases, which both name a
    // volume.
    VoxelVolumeComponent* volume = nullptr;
    MarchingCubesHullComponent* hull = nullptr;
    PaintableTextureComponent* paintable = nullptr;
    LineRenderer* line = nullptr;
    LoadingMgr* loading = nullptr;
};

/// One component type: how to add it to a template's root with authored values unlike a fresh one's, and
/// what its copy must show.
struct CloneCase {
    // Doubles as the key that the coverage test compares with the names found in the headers, so
    // it must be the bare class name, without namespace, spelled exactly as declared. The compiler
    // cannot check this string against the template argument beside it.
    std::string type;  // as the class is named in its header
    // Runs on the root of a fresh, inactive template. It must leave a component of the case's type
    // on that root, because check dereferences the original's component without testing for null.
    std::function<void(Node& root, const Outside& outside)> add;
    // Receives the template's root first and the instantiated copy second. It is empty in a
    // pending case, where calling it would throw std::bad_function_call, so the instantiate test
    // skips those cases first.
    std::function<void(const Node& original, const Node& copy)> check;
    /// Set for a type whose behaviour is not defined yet (it cannot be built): the source file that will
    /// define it, whose arrival makes the missing case fail by name.
    std::string pendingUntil;
};

/// The cases, one per component type.
class CloneTable {
  public:
    /// A type with a settings struct: the copy's settings equal the original's.
    template <class T>
    void WithSettings(std::string type, std::function<void(typename T::Settings&, const Outside&)> set) {
        // The lambdas capture set and type by value and nothing of the table itself, since they
        // run after both this call and the table are gone. The name is copied rather than moved
        // into the first field because the check lambda, built later in the same list, still needs
        // it.
        cases.push_back(
            {type,
             [set](Node& root, const Outside& outside) { set(root.AddComponent<T>().settings, outside); },
             [type](const Node& original, const Node& copy) {
                 // Dereferenced without a test because add has just put a T on this root. The
                 // copy's component below is fetched as a pointer instead, since a component
                 // dropped by the copy is one of the failures looked for.
                 const T& from = *original.GetComponent<T>();
                 const T* to = copy.GetComponent<T>();
                 ASSERT_NE(to, nullptr) << type;
                 // Guards the case itself: if set left everything at its defaults, a copy that
                 // lost all its values would still compare equal. One differing field is enough to
                 // pass here, so a field added to Settings needs a value of its own in the case. T
                 // must be default constructible, and its Settings comparable with ==.
                 EXPECT_FALSE(from.settings == T().settings) << type << ": the case must set authored values";
                 EXPECT_TRUE(to->settings == from.settings) << type << ": the copy lost an authored value";
             }});
    }

    /// A game behaviour whose authored values are its own named fields (the game's design names them):
    /// `set` fills them with non-default values and `same` compares them.
    template <class T>
    void Fields(std::string type, std::function<void(T&, const Outside&)> set,
                std::function<bool(const T&, const T&)> same) {
        // Does the same job as WithSettings, but there is no settings struct to compare as a
        // whole, so the case supplies the comparison too. A field counts only when set gives it a
        // value and same compares it; a new authored field has to be added to both lambdas.
        cases.push_back({type,
                         [set](Node& root, const Outside& outside) { set(root.AddComponent<T>(), outside); },
                         [type, same](const Node& original, const Node& copy) {
                             const T& from = *original.GetComponent<T>();
                             const T* to = copy.GetComponent<T>();
                             ASSERT_NE(to, nullptr) << type;
                             // The same function serves both ways: it must return false against a
                             // fresh T and true between copy and original. As the cases join their
                             // fields with &&, one field that differs from its default is enough
                             // for the false result.
                             EXPECT_FALSE(same(from, T())) << type << ": the case must set authored values";
                             EXPECT_TRUE(same(*to, from)) << type << ": the copy lost an authored value";
                         }});
    }

    /// A type with no authored values: `set` gives the original some run-time state, `fresh` checks that
    /// the copy starts without it.
    template <class T>
    void NoSettings(std::string type, std::function<void(T&, Node& root)> set = {},
                    std::function<void(const T& original, const T& copy)> fresh = {}) {
        // Both functions default to empty. A case given only a name therefore checks just that the
        // component turns up on the copy, while still counting as covered in the other test.
        cases.push_back({type,
                         [set](Node& root, const Outside&) {
                             // The component is added before set runs, and set also gets the root
                             // so that it can add companions beside it, as the AutoClearTrail case
                             // does with a TrailRenderer.
                             T& t = root.AddComponent<T>();
                             // Calling an empty std::function throws std::bad_function_call, hence
                             // the test here and the one before fresh.
                             if (set) {
                                 set(t, root);
                             }
                         },
                         [type, fresh](const Node& original, const Node& copy) {
                             // Presence is checked first, because fresh takes references and the
                             // copy's pointer is dereferenced to call it.
                             const T* to = copy.GetComponent<T>();
                             ASSERT_NE(to, nullptr) << type;
                             if (fresh) {
                                 fresh(*original.GetComponent<T>(), *to);
                             }
                         }});
    }

    /// A type declared but not yet defined, so that none can be made here.
    void Pending(std::string type, std::string definingSource) {
        // Leaves add and check empty; a non-empty pendingUntil is what both tests look at to
        // recognise such a case. The path is appended to the source root, so it must be relative
        // to it, for example game/weapons/Name.cpp.
        cases.push_back({type, {}, {}, std::move(definingSource)});
    }

    // Filled by the methods above and moved out by Cases(), after which the table is spent.
    std::vector<CloneCase> cases;
};

// Makes a new object on each call, so two cases never share a material.
std::shared_ptr<Material> SomeMaterial() {
    return std::make_shared<Material>();
}

// Builds the whole table anew on each call, and both tests call it. Most objects a case needs are
// made inside its add lambda, so they come into being only when that case is run against a
// template; the coverage test reads the names without adding a component.
std::vector<CloneCase> Cases() {
    CloneTable table;

    // Physics.
    table.WithSettings<Rigidbody>("Rigidbody", [](auto& s, auto&) {
        // Assigns a whole new Settings value, so a field not named here goes back to its default.
        // Designated initialisers must follow the order in which the struct declares its fields,
        // or the code does not compile.
        s = {.mass = 3.0f, .drag = 0.5f, .angularDrag = 0.2f, .useGravity = true, .isKinematic = true};
    });
    table.WithSettings<SphereCollider>("SphereCollider", [](auto& s, auto&) {
        s.isTrigger = true;
        s.center = {1, 2, 3};
        s.radius = 2.5f;
    });
    table.WithSettings<BoxCollider>("BoxCollider", [](auto& s, auto&) {
        s.isTrigger = true;
        s.center = {1, 2, 3};
        s.size = {4, 5, 6};
    });
    table.WithSettings<CapsuleCollider>("CapsuleCollider", [](auto& s, auto&) {
        s.isTrigger = true;
        s.center = {1, 2, 3};
        s.radius = 0.2f;
        s.height = 3.0f;
        s.direction = 2;
    });
    table.WithSettings<SphereFieldCollider>("SphereFieldCollider", [](auto& s, auto&) {
        s.isTrigger = true;
        s.radius = 5.0f;
        s.holes = {{Vec3(0, 0, -5), 1.5f}};
    });
    table.WithSettings<VoxelFieldCollider>("VoxelFieldCollider", [](auto& s, const Outside& o) {
        s.isTrigger = true;
        // The volume lives on the outside node, so the copy must hold this very pointer. Had it
        // been on the template's root, the copy would point at its own volume and the equality
        // check would fail.
        s.volume = o.volume;
    });

    // Rendering.
    table.WithSettings<Camera>("Camera", [](auto& s, auto&) {
        s = {.fieldOfView = 30.0f,
             .nearClipPlane = 0.5f,
             .farClipPlane = 500.0f,
             .clearFlags = CameraClearFlags::SolidColor,
             .backgroundColor = {1, 0, 0, 1},
             .depth = 2.0f,
             .cullingMask = 0x0fu,
             .targetTexture = std::make_shared<RenderTexture>(16, 16)};
    });
    table.WithSettings<Light>("Light", [](auto& s, auto&) {
        s = {.color = {1, 0, 0, 1}, .intensity = 2.0f};
    });
    table.WithSettings<MeshFilter>("MeshFilter",
                                   [](auto& s, auto&) { s.mesh = std::make_shared<Mesh>("Rock"); });
    table.WithSettings<MeshRenderer>("MeshRenderer", [](auto& s, auto&) {
        s = {.material = SomeMaterial(), .mesh = std::make_shared<Mesh>("Rock")};
    });
    table.WithSettings<LineRenderer>("LineRenderer", [](auto& s, auto&) {
        s = {.material = SomeMaterial(),
             .useWorldSpace = false,
             .startWidth = 1.0f,
             .endWidth = 2.0f,
             .widthMultiplier = 3.0f,
             .startColor = {1, 0, 0, 1},
             .endColor = {0, 1, 0, 1},
             .positions = {Vec3(0.0f), Vec3(1.0f)}};
    });
    table.WithSettings<TrailRenderer>("TrailRenderer", [](auto& s, auto&) {
        s = {.material = SomeMaterial(),
             .time = 2.0f,
             .startWidth = 1.0f,
             .endWidth = 0.5f,
             .startColor = {1, 0, 0, 1},
             .endColor = {0, 1, 0, 1},
             .minVertexDistance = 0.5f,
             .emitting = false};
    });
    table.WithSettings<ParticleSystem>("ParticleSystem", [](auto& s, auto&) {
        // The settings are nested groups, and each group is replaced as a whole. A group left out
        // would stay at its defaults, and the equality check could not then tell whether the copy
        // had kept it.
        s.main = {.duration = 2.0f,
                  .loop = false,
                  .playOnAwake = false,
                  .startDelay = 0.5f,
                  .startLifetime = 1.5f,
                  .startSpeed = 3.0f,
                  .startSize = 0.2f,
                  .startColor = {1, 0, 0, 1},
                  .gravityModifier = 1.0f,
                  .maxParticles = 50,
                  .simulationSpace = ParticleSystem::SimulationSpace::Local};
        // The burst list holds one entry with its own time and count, so the copy has to carry the
        // contents of a nested list as well as plain numbers.
        s.emission = {.enabled = false, .rateOverTime = 4.0f, .bursts = {{.time = 0.5f, .count = 3}}};
        s.shape = {
            .enabled = false, .shapeType = ParticleSystem::ShapeType::Circle, .radius = 2.0f, .angle = 10.0f};
        s.overLifetime = {.endColor = {0, 0, 1, 1}, .endSize = 3.0f};
        s.material = SomeMaterial();
    });

    // Animation.
    table.WithSettings<Animator>("Animator", [](auto& s, auto&) {
        // The clip is made here and named before it goes into the states list; defaultState below
        // uses the same name, so the settings agree with one another.
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "Show";
        s = {.states = {clip},
             .defaultState = "Show",
             .updateMode = Animator::UpdateMode::UnscaledTime,
             .speed = 2.0f};
    });
    table.WithSettings<ChainFollowRig>("ChainFollowRig", [](auto& s, const Outside& o) {
        // One outside node fills the head and both segments. The case is about pointers and list
        // entries surviving the copy, not about a rig that could move.
        s = {.head = o.node, .segments = {o.node, o.node}, .followSharpness = 4.0f, .spacing = 0.5f};
    });

    // UI.
    table.WithSettings<Canvas>("Canvas",
                               [](auto& s, auto&) { s = {.sortOrder = 3, .referenceHeight = 1000.0f}; });
    table.WithSettings<CanvasGroup>("CanvasGroup", [](auto& s, auto&) {
        s = {.alpha = 0.5f, .blocksRaycasts = false, .interactable = false};
    });
    table.WithSettings<UIRect>("UIRect", [](auto& s, auto&) {
        s = {.anchorMin = {0, 0},
             .anchorMax = {1, 1},
             .pivot = {0, 1},
             .anchoredPosition3D = {10, 20, 30},
             .sizeDelta = {-5, 7}};
    });
    table.WithSettings<Image>("Image", [](auto& s, auto&) {
        s.color = {1, 0, 0, 1};
        s.raycastTarget = false;
        s.sprite = std::make_shared<Sprite>();
        s.type = ImageType::Rounded;
        s.cornerRadius = 12.0f;
        s.fillCenter = false;
    });
    table.WithSettings<Text>("Text", [](auto& s, auto&) {
        s.color = {1, 0, 0, 1};
        s.raycastTarget = true;
        s.text = "Earth";
        s.fontSize = 90.0f;
        s.alignment = TextAnchor::LowerRight;
        s.wrap = false;
        s.lineSpacing = 1.5f;
    });
    table.WithSettings<Button>("Button", [](auto& s, auto&) {
        s = {.interactable = false,
             .normalColor = {1, 0, 0, 1},
             .pressedColor = {0, 1, 0, 1},
             .disabledColor = {0, 0, 1, 1}};
    });
    table.WithSettings<ScrollRect>("ScrollRect", [](auto& s, const Outside& o) {
        // The content rect belongs to the outside node, not to the template, so the copy must go
        // on naming the same rect.
        s = {.content = o.rect,
             .horizontal = false,
             .vertical = true,
             .inertia = false,
             .decelerationRate = 0.5f,
             .stopSpeed = 3.0f,
             .clipContent = false};
    });

    // Audio.
    table.WithSettings<AudioSource>("AudioSource", [](auto& s, auto&) {
        // Sixteen constant samples are enough, because the template's root is inactive and the
        // clip is never played here.
        s.clip = std::make_shared<AudioClip>("tick", 48000, 1, std::vector<float>(16, 0.5f));
        s.loop = true;
        s.volume = 0.5f;
        // Harmless in this test only while the root is inactive: both the template and its copy
        // carry the flag, but neither wakes to act on it.
        s.playOnAwake = true;
        s.outputAudioMixerGroup = AudioMixer::Create()->AddGroup("Sfx");
    });

    // Voxel.
    table.WithSettings<VoxelVolumeComponent>("VoxelVolumeComponent", [](auto& s, auto&) {
        s.volume = {.sizeWorld = 12.0f, .depth = 5};
        s.generator = {
            .radius = 4.0f, .reliefAmplitude = 0.1f, .reliefFrequency = 2.0f, .rampCells = 2.0f, .seed = 9};
        // Would start generating a volume if the component woke. Keeping the template and its copy
        // asleep is what lets the case set the flag and still stay quick.
        s.generateOnAwake = true;
        s.generateThreads = 3;
    });
    table.WithSettings<MarchingCubesHullComponent>(
        "MarchingCubesHullComponent", [](auto& s, const Outside& o) {
            // Names the volume on the outside node rather than adding one to the root, so the
            // pointer is expected to come through unchanged.
            s = {.volume = o.volume, .meshThreads = 2, .material = SomeMaterial()};
        });
    table.WithSettings<HullRenderer>("HullRenderer", [](auto& s, const Outside& o) {
        // Takes the hull from the outside node, for the same reason that the hull case takes its
        // volume from there. The three regionChunks values differ, so swapped axes would show.
        s = {.hull = o.hull, .material = SomeMaterial(), .regionChunks = {1, 2, 3}};
    });

    // Paint.
    table.NoSettings<PaintableTextureComponent>(
        "PaintableTextureComponent",
        [](PaintableTextureComponent& c, Node&) {
            // The buffer must match the size given: 8 by 4 texels at 4 bytes each is 8 * 4 * 4 =
            // 128 bytes, all set to 200. The component has no settings to compare, so the texture
            // is given to it directly.
            c.texture = std::make_shared<PaintableTexture>(
                PaintableTexture::UvSphere(8, 4, 1.0f, std::vector<uint8_t>(8u * 4u * 4u, 200)));
            // Takes the first byte from 200 to 7, so the original's current pixels and its
            // unpainted ones differ in one place. Without that difference the last check could not
            // tell a copy of the painted pixels from a copy of the unpainted ones.
            c.texture->MutablePixels()[0] = 7;  // painted: the copy starts from the unpainted original
            // Marks the one texel just changed, a 1 by 1 area at the corner, as a real brush would
            // have to after writing to the pixels.
            c.texture->MarkDirty({.x = 0, .y = 0, .width = 1, .height = 1});
        },
        [](const PaintableTextureComponent& original, const PaintableTextureComponent& copy) {
            // Has to be an ASSERT, since the lines below read through this pointer.
            ASSERT_NE(copy.texture, nullptr);
            // Compares the pointers, not the pixels: sharing one texture would let paint on the
            // copy show up on the original.
            EXPECT_NE(copy.texture, original.texture) << "a copy paints into a texture of its own";
            // Compares byte by byte with the original's unpainted image, so the copy's first byte
            // must be 200 and not 7.
            EXPECT_TRUE(std::ranges::equal(copy.texture->Pixels(), original.texture->Original()));
        });
    // The paintable is on the outside node; it is the only setting this case fills, so it alone
    // makes the settings differ from fresh ones.
    table.WithSettings<PaintedSurface>("PaintedSurface",
                                       [](auto& s, const Outside& o) { s.paintable = o.paintable; });
    table.WithSettings<SphereBrushComponent>("SphereBrushComponent", [](auto& s, auto&) {
        s = {.radius = 2.0f,
             .hardness = 0.5f,
             .color = {1, 0, 0, 1},
             .blendMode = PaintBlendMode::Additive,
             .opacity = 0.5f,
             .scorchWidth = 0.1f};
    });
    table.WithSettings<DecalBrushComponent>("DecalBrushComponent", [](auto& s, auto&) {
        s.radius = 2.0f;
        s.hardness = 0.5f;
        s.color = {1, 0, 0, 1};
        s.blendMode = PaintBlendMode::Replace;
        s.opacity = 0.5f;
        s.scorchWidth = 0.1f;
        s.shape = DecalShape::Disc(8);
    });

    // The game.
    table.Fields<AutoDeSpawn>(
        "AutoDeSpawn",
        [](AutoDeSpawn& c, auto&) {
            c.timeDelay = 2.0f;
            c.ignoreTimescale = true;
            c.probalityNoDespawn = 0.5f;
        },
        [](const AutoDeSpawn& a, const AutoDeSpawn& b) {
            // Exact float comparison is right throughout these cases: a copy carries the stored
            // values over and computes nothing, so even a tiny difference would be a fault in
            // copying.
            return a.timeDelay == b.timeDelay && a.ignoreTimescale == b.ignoreTimescale &&
                   a.probalityNoDespawn == b.probalityNoDespawn;
        });
    table.Fields<AutoDisable>(
        "AutoDisable",
        [](AutoDisable& c, auto&) {
            c.timeDelay = 2.0f;
            c.ignoreTimescale = true;
        },
        [](const AutoDisable& a, const AutoDisable& b) {
            return a.timeDelay == b.timeDelay && a.ignoreTimescale == b.ignoreTimescale;
        });
    table.Fields<MyParticle>(
        "MyParticle",
        [](MyParticle& c, auto&) {
            c.minSpeed = 3.0f;
            c.maxSpeed = 4.0f;
        },
        [](const MyParticle& a, const MyParticle& b) {
            return a.minSpeed == b.minSpeed && a.maxSpeed == b.maxSpeed;
        });
    table.Fields<MySpawnParticle>(
        "MySpawnParticle",
        [](MySpawnParticle& c, auto&) {
            // Held by shared pointer and compared by identity below: the copy must refer to the
            // same template, not to a clone of it.
            c.particlePrefab = std::make_shared<Template>("Spark");
            c.minEmision = 2;
            c.maxEmision = 5;
            c.isLoop = true;
        },
        [](const MySpawnParticle& a, const MySpawnParticle& b) {
            return a.particlePrefab == b.particlePrefab && a.minEmision == b.minEmision &&
                   a.maxEmision == b.maxEmision && a.isLoop == b.isLoop;
        });
    table.Fields<SpawnOnceGameobject>(
        "SpawnOnceGameobject",
        [](SpawnOnceGameobject& c, auto&) {
            // Two entries in a fixed order. Comparing the vectors checks their length, their order
            // and the identity of each template.
            c.prefabs = {std::make_shared<Template>("GameMgr"), std::make_shared<Template>("Audio")};
        },
        [](const SpawnOnceGameobject& a, const SpawnOnceGameobject& b) { return a.prefabs == b.prefabs; });
    table.Fields<RenderModelTo2D>(
        "RenderModelTo2D",
        [](RenderModelTo2D& c, auto&) {
            // The texture is shared, not duplicated: the comparison below is of pointers, so a
            // second texture of the same size would count as a lost value.
            c._renderTexture = std::make_shared<RenderTexture>(16, 16);
            c.filename = "Planets/Earth";
        },
        [](const RenderModelTo2D& a, const RenderModelTo2D& b) {
            return a._renderTexture == b._renderTexture && a.filename == b.filename;
        });
    // The trail is added to the template's own root, so this is a reference inside the template,
    // unlike those taken from the outside node. The copy gets a TrailRenderer too, yet its trail
    // field must still be null.
    table.NoSettings<AutoClearTrail>(
        "AutoClearTrail",
        [](AutoClearTrail& c, Node& root) { c.trail = &root.AddComponent<TrailRenderer>(); },
        [](const AutoClearTrail&, const AutoClearTrail& copy) {
            // Holds only while the copy is asleep. If the template's root were active, the copy
            // could wake during Instantiate and have found its trail before this check.
            EXPECT_EQ(copy.trail, nullptr) << "the copy finds its own trail when it wakes";
        });
    // The count stands for work in progress at run time. The original is at 3, and its copy must
    // begin again at 0.
    table.NoSettings<GameMgr>(
        "GameMgr", [](GameMgr& c, Node&) { c._totalLoadAsync = 3; },
        [](const GameMgr&, const GameMgr& copy) { EXPECT_EQ(copy._totalLoadAsync, 0); });
    table.NoSettings<PoolMember>(
        "PoolMember",
        [](PoolMember& c, Node&) {
            // Static, so that the pointer stored in the member stays good after this lambda
            // returns, up to the moment the template is torn down. One pool serves every run of
            // the case.
            static Pool pool(nullptr, 0);
            c.myPool = &pool;
            c.inFreeStack = true;
        },
        [](const PoolMember&, const PoolMember& copy) {
            // Both values must be reset together. A copy that kept them would claim to belong to a
            // pool, and to be waiting in its free stack, though that pool never made it.
            EXPECT_EQ(copy.myPool, nullptr) << "only a pool makes members";
            EXPECT_FALSE(copy.inFreeStack);
        });
    // Only the authored duration is compared; anything else the component holds is outside this
    // case.
    table.Fields<LoadingMgr>(
        "LoadingMgr", [](LoadingMgr& c, auto&) { c.timeFakeLoading = 2.0f; },
        [](const LoadingMgr& a, const LoadingMgr& b) { return a.timeFakeLoading == b.timeFakeLoading; });
    // What these hold is found or built when they wake.
    table.NoSettings<LayermaskMgr>("LayermaskMgr");
    // With neither set nor fresh given, these cases check that the copy has the component, and
    // they give the coverage test the entry it demands.
    table.NoSettings<MaterialMgr>("MaterialMgr");
    table.NoSettings<SpriteMgr>("SpriteMgr");
    table.NoSettings<BaseUI>("BaseUI");
    table.NoSettings<BaseEffectController>("BaseEffectController");
    table.NoSettings<BaseWeaponController>("BaseWeaponController");
    table.Fields<LaserController>(
        "LaserController",
        [](LaserController& c, const Outside& o) {
            // Lists the outside line twice, so the copied list must come out with two entries.
            c.linesRender = {o.line, o.line};
            c.endLaser = o.node;
            c.isLookTotarget = true;
        },
        [](const LaserController& a, const LaserController& b) {
            return a.linesRender.size() == b.linesRender.size() && a.endLaser == b.endLaser &&
                   a.isLookTotarget == b.isLookTotarget;
        });
    // The projectile weapons and their effects: what their templates author.
    const TemplatePtr blast = std::make_shared<Template>("Blast");
    table.Fields<RocketController>(
        "RocketController",
        [blast](RocketController& c, auto&) {
            c.speed = 3.0f;
            // The lambda holds its own shared pointer to blast, captured by value, which keeps the
            // template alive after Cases() has returned. The cases that use blast share this one
            // object, and each copy must name the same one.
            c.explosionPrefab = blast;
            c.power = 7;
            c.radiusHole = 0.3f;
            c.radiusSurface = 0.4f;
        },
        [](const RocketController& a, const RocketController& b) {
            return a.speed == b.speed && a.explosionPrefab == b.explosionPrefab && a.power == b.power &&
                   a.radiusHole == b.radiusHole && a.radiusSurface == b.radiusSurface;
        });
    table.Fields<BigRocketController>(
        "BigRocketController",
        [blast](BigRocketController& c, auto&) {
            c.power = 9;
            c.radiusHole = 0.3f;
            c.radiusSurface = 0.4f;
            c.prefabExplosion = blast;
        },
        [](const BigRocketController& a, const BigRocketController& b) {
            return a.power == b.power && a.radiusHole == b.radiusHole && a.radiusSurface == b.radiusSurface &&
                   a.prefabExplosion == b.prefabExplosion;
        });
    table.Fields<MissileFollow>(
        "MissileFollow",
        [](MissileFollow& c, const Outside& o) {
            // A target outside the template stays as it is, so the copy must chase the same node
            // as the original.
            c.target = o.node;
            c.speed = 9.0f;
        },
        [](const MissileFollow& a, const MissileFollow& b) {
            return a.target == b.target && a.speed == b.speed;
        });
    table.Fields<AsteroidController>(
        "AsteroidController",
        [blast](AsteroidController& c, auto&) {
            c.power = 9;
            c.radiusHole = 0.3f;
            c.radiusSurface = 0.4f;
            c.explosionPrefab = blast;
        },
        [](const AsteroidController& a, const AsteroidController& b) {
            return a.power == b.power && a.radiusHole == b.radiusHole && a.radiusSurface == b.radiusSurface &&
                   a.explosionPrefab == b.explosionPrefab;
        });
    table.Fields<AsteroidExplosionController>(
        "AsteroidExplosionController",
        [](AsteroidExplosionController& c, auto&) {
            c.maxRadiusClear = 7.0f;
            c.timeClear = 0.2f;
            c.isClearSurface = false;
        },
        [](const AsteroidExplosionController& a, const AsteroidExplosionController& b) {
            return a.maxRadiusClear == b.maxRadiusClear && a.timeClear == b.timeClear &&
                   a.isClearSurface == b.isClearSurface;
        });
    table.Fields<ShockwaveEffect>(
        "ShockwaveEffect",
        [](ShockwaveEffect& c, auto&) {
            c.maxRadiusClear = 7.0f;
            c.timeClear = 0.2f;
        },
        [](const ShockwaveEffect& a, const ShockwaveEffect& b) {
            return a.maxRadiusClear == b.maxRadiusClear && a.timeClear == b.timeClear;
        });
    table.Fields<ElectricBomb>(
        "ElectricBomb", [blast](ElectricBomb& c, auto&) { c.explosionEffect = blast; },
        [](const ElectricBomb& a, const ElectricBomb& b) { return a.explosionEffect == b.explosionEffect; });
    table.Fields<ElectricExplosionEffect>(
        "ElectricExplosionEffect",
        [](ElectricExplosionEffect& c, auto&) {
            c.radiusExplosion = 5.0f;
            c.timeExplosion = 0.3f;
        },
        [](const ElectricExplosionEffect& a, const ElectricExplosionEffect& b) {
            return a.radiusExplosion == b.radiusExplosion && a.timeExplosion == b.timeExplosion;
        });
    table.Fields<Warship1Controller>(
        "Warship1Controller",
        [blast](Warship1Controller& c, auto&) {
            c.bulletPrefab = blast;
            c.fireRate = 2.0f;
        },
        [](const Warship1Controller& a, const Warship1Controller& b) {
            return a.bulletPrefab == b.bulletPrefab && a.fireRate == b.fireRate;
        });
    // The shield ship and the twin dragon.
    table.Fields<ShipShieldController>(
        "ShipShieldController",
        [](ShipShieldController& c, auto&) {
            c.speed = 3.0f;
            // The three colours differ from one another, and so do the four channels within each,
            // so a copy that mixed up two colours or two channels would fail the comparison.
            c.colorShield_Off = {0.1f, 0.2f, 0.3f, 0.4f};
            c.colorStart = {0.5f, 0.6f, 0.7f, 0.8f};
            c.colorBreak = {0.9f, 0.1f, 0.2f, 0.3f};
        },
        [](const ShipShieldController& a, const ShipShieldController& b) {
            return a.speed == b.speed && a.colorShield_Off == b.colorShield_Off &&
                   a.colorStart == b.colorStart && a.colorBreak == b.colorBreak;
        });
    table.Fields<TwinDragonController>(
        "TwinDragonController",
        [](TwinDragonController& c, auto&) {
            // Uses two keys with different numbers, including non-zero tangents, so that losing a
            // key or its slopes in the copy is noticed.
            c.cuverMove = AnimationCurve({{0.0f, 0.0f, 0.0f, 2.0f}, {1.0f, 1.0f, 0.5f, 0.0f}});
        },
        [](const TwinDragonController& a, const TwinDragonController& b) {
            const auto& x = a.cuverMove.Keys();
            const auto& y = b.cuverMove.Keys();
            // The keys are compared field by field through this lambda. Curves with different
            // numbers of keys are unequal, and keys are matched in order, so a reordered curve
            // fails too.
            return std::ranges::equal(x, y, [](const Keyframe& p, const Keyframe& q) {
                return p.time == q.time && p.value == q.value && p.inTangent == q.inTangent &&
                       p.outTangent == q.outTangent;
            });
        });
    table.Fields<BaseBullet>(
        "BaseBullet",
        [blast](BaseBullet& c, auto&) {
            c.speed = 3.0f;
            c.explosionEffect = blast;
            c.power = 4;
            c.radiusHole = 0.3f;
            c.radiusSurface = 0.4f;
        },
        [](const BaseBullet& a, const BaseBullet& b) {
            return a.speed == b.speed && a.explosionEffect == b.explosionEffect && a.power == b.power &&
                   a.radiusHole == b.radiusHole && a.radiusSurface == b.radiusSurface;
        });
    // The laser ship finds its beam when it wakes; the beam ship's values are its template's.
    table.NoSettings<LaserShip1Controller>("LaserShip1Controller");
    table.Fields<ShipLaser2>(
        "ShipLaser2",
        [blast](ShipLaser2& c, auto&) {
            c.radiusHole = 0.3f;
            c.radiusSurface = 0.4f;
            c.timeConvergent = 4.0f;
            c.speed = 2.0f;
            c.shockwaveEffect = blast;
            c.rotateSpeed = 90.0f;
        },
        [](const ShipLaser2& a, const ShipLaser2& b) {
            // Lists all six fields that the case sets; one left out here would be set but never
            // checked.
            return a.radiusHole == b.radiusHole && a.radiusSurface == b.radiusSurface &&
                   a.timeConvergent == b.timeConvergent && a.speed == b.speed &&
                   a.shockwaveEffect == b.shockwaveEffect && a.rotateSpeed == b.rotateSpeed;
        });
    table.WithSettings<BeamFlicker>("BeamFlicker",
                                    [](auto& s, auto&) { s = {.amount = 0.4f, .interval = 0.2f}; });
    table.WithSettings<ChargeGlow>("ChargeGlow", [](auto& s, auto&) {
        s = {.seconds = 3.0f, .coreSize = 0.2f, .ringRadius = 4.0f, .ringSeconds = 1.0f};
    });
    table.WithSettings<GrowAndFade>("GrowAndFade", [](auto& s, auto&) {
        s = {.startScale = 0.5f, .endScale = 3.0f, .seconds = 2.0f, .delay = 0.1f, .ease = Ease::InSine};
    });
    table.WithSettings<SerpentWave>("SerpentWave", [](auto& s, const Outside& o) {
        // The body is the outside node, so the copy keeps naming it instead of a node of its own.
        s = {.body = o.node, .amplitude = 0.8f, .wavelength = 6.0f, .frequency = 2.0f};
    });
    table.WithSettings<ArcFlicker>("ArcFlicker", [](auto& s, auto&) {
        s = {.radius = 2.0f, .jitter = 0.5f, .points = 4, .interval = 0.2f};
    });
    table.Fields<PlanetMgr>(
        "PlanetMgr",
        [](PlanetMgr& c, const Outside& o) {
            c.weaponSelected = WeaponType::Bomb;
            // All three node fields name the one outside node, and the copy must leave each of
            // them as it is.
            c.trContainSurface = o.node;
            c.targetPlanet = o.node;
            c.trContainCam = o.node;
        },
        [](const PlanetMgr& a, const PlanetMgr& b) {
            return a.weaponSelected == b.weaponSelected && a.trContainSurface == b.trContainSurface &&
                   a.targetPlanet == b.targetPlanet && a.trContainCam == b.trContainCam;
        });

    // The sandbox.
    table.WithSettings<sandbox::SandboxPlanet>("SandboxPlanet", [](auto& s, auto&) {
        s = {.radius = 5.0f, .craterDepth = 4, .burnDepth = 5, .voxelDepth = 6, .skinWidth = 64};
    });
    table.WithSettings<sandbox::SandboxController>("SandboxController", [](auto& s, const Outside& o) {
        s.distance = 20.0f;
        s.yawDegrees = 30.0f;
        s.pitchDegrees = -10.0f;
        s.craterRadius = 2.0f;
        s.burnRadius = 0.2f;
        s.burnEveryFrames = 3;
        // Chained assignment runs from right to left and gives all seven references the same
        // outside node. A reference added to these settings can simply join the chain.
        s.planet = s.beamCore = s.beamGlow = s.sparks = s.fire = s.smoke = s.debris = o.node;
        s.rockPrefab = std::make_shared<Template>("Rock");
        s.throwSpeed = 10.0f;
        s.maxRocks = 3;
    });
    table.WithSettings<sandbox::SandboxRock>(
        "SandboxRock", [](auto& s, const Outside& o) { s = {.pull = 3.0f, .planet = o.node}; });

    table.Fields<GameplayStart>(
        "GameplayStart",
        [](GameplayStart& c, auto&) {
            c.planet = PlanetType::Venus;
            c.weapon = WeaponType::Laser;
        },
        [](const GameplayStart& a, const GameplayStart& b) {
            return a.planet == b.planet && a.weapon == b.weapon;
        });

    // Screens, popups and the small template behaviours: they find their widgets and targets when they
    // wake; a copy only has to come out whole.
    table.NoSettings<AnimationTriggerBaseEvent>("AnimationTriggerBaseEvent");
    table.NoSettings<ButtonTick>("ButtonTick");
    table.NoSettings<DontDestroyGameobject>("DontDestroyGameobject");
    table.NoSettings<MovingObjectDirection>("MovingObjectDirection");
    table.NoSettings<MyGameobjectUltil>("MyGameobjectUltil");
    table.NoSettings<ObjectComponent>("ObjectComponent");
    table.NoSettings<PopupChangeWeapon>("PopupChangeWeapon");
    table.NoSettings<PopupSetting>("PopupSetting");
    // Listed without its planets namespace, because the header scan captures only the word after
    // class or struct. The sandbox types are listed in the same way.
    table.NoSettings<planets::PlanetSkinBaker>("PlanetSkinBaker");
    table.NoSettings<PopupVideoNotAvaiable>("PopupVideoNotAvaiable");
    table.NoSettings<SpriteHolderFill>("SpriteHolderFill");
    table.NoSettings<TestScript>("TestScript");
    table.NoSettings<UIGameplay>("UIGameplay");
    table.NoSettings<UIHome>("UIHome");
    table.NoSettings<WidthFit>("WidthFit");

    // The game's scenes.
    table.Fields<LoadingScreen>(
        "LoadingScreen",
        [](LoadingScreen& c, const Outside& o) {
            // The loading manager and the rect both come from the outside node, with fill and glow
            // naming the same rect.
            c.loading = o.loading;
            c.fill = o.rect;
            c.glow = o.rect;
            c.fullWidth = 600.0f;
        },
        [](const LoadingScreen& a, const LoadingScreen& b) {
            // These references are compared through Get(), that is, by the component each one
            // leads to.
            return a.loading.Get() == b.loading.Get() && a.fill.Get() == b.fill.Get() &&
                   a.glow.Get() == b.glow.Get() && a.fullWidth == b.fullWidth;
        });
    // The std::move matters: cases is a member of a local object, not a local itself, so a plain
    // return would copy the vector and every function in it.
    return std::move(table.cases);
}

// The environment variable wins when it is set. Otherwise the root is worked out from this file's
// own path by going up three times: /src/tests/content/ComponentCloneTest.cpp gives
// /src/tests/content, then /src/tests, then /src. Moving this file to another depth means changing
// the number of steps.
std::filesystem::path SourceRoot() {
    const char* env = std::getenv("WB_SOURCE_DIR");
    return env != nullptr ? std::filesystem::path(env)
                          : std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();
}

/// The component types declared in the headers of every layer (a type that derives from Cloneable).
/// Types local to a .cpp file cannot be built here and are left out.
std::set<std::string> DeclaredComponentTypes() {
    // The four folder names below are joined to this root, and each of them must exist:
    // recursive_directory_iterator throws when it cannot open a directory, which fails the calling
    // test.
    const std::filesystem::path root = SourceRoot();
    // Matches text such as "class Foo final : public Cloneable<" and captures Foo. The scan sees a
    // type only if Cloneable is its first base, written without a namespace, with white space
    // between the name and the colon. As \s also matches line breaks, a declaration may run over
    // several lines.
    const std::regex declaration(R"((?:class|struct)\s+(\w+)\s+(?:final\s+)?:\s*(?:public\s+)?Cloneable<)");
    // Keeps bare names, so two types of the same name in different namespaces become one entry,
    // and the table can hold only one case for that name.
    std::set<std::string> types;
    for (const char* folder : {"engine", "packages", "game", "content"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            // Passes over directories and source files alike; the extension has to be exactly .h.
            if (entry.path().extension() != ".h") {
                continue;
            }
            // The file is read whole rather than line by line, so that a declaration split across
            // lines can still match.
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            // Must be a named string that lives through the loop below: the regex iterator and its
            // matches point into it, and a temporary from text.str() would be gone by then.
            const std::string source = text.str();
            // A default-constructed iterator marks the end of the matches, so one header may
            // declare several component types and each is found.
            for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
                types.insert((*it)[1].str());
            }
        }
    }
    return types;
}

// Holds the table and the headers together by name in both directions, and adds no component to do
// so. A new component type therefore fails here until someone gives it a case.
TEST(ComponentClone, EveryComponentTypeHasACase) {
    const std::set<std::string> declared = DeclaredComponentTypes();
    // Stops at once when the scan finds nothing; otherwise the last loop would report every case
    // in the table as declared nowhere and hide the real cause.
    ASSERT_FALSE(declared.empty()) << "no component headers found: is WB_SOURCE_DIR the source tree?";
    std::set<std::string> covered;
    for (const CloneCase& c : Cases()) {
        // insert gives false in second when the name is already there, so a type listed twice is
        // reported while the loop carries on.
        EXPECT_TRUE(covered.insert(c.type).second) << c.type << " has two cases";
        if (!c.pendingUntil.empty()) {
            // A pending entry may stay only while its source file does not exist. Once the file is
            // there this fails, so the placeholder cannot quietly outlive its purpose.
            EXPECT_FALSE(std::filesystem::exists(SourceRoot() / c.pendingUntil))
                << c.type << " is defined now (" << c.pendingUntil << "): give it a case of its own";
        }
    }
    for (const std::string& type : declared) {
        EXPECT_TRUE(covered.contains(type)) << type << " has no case in the clone table: add one";
    }
    // Catches what the loop above cannot: a class renamed or removed from the headers, or a name
    // misspelt in the table.
    for (const std::string& type : covered) {
        EXPECT_TRUE(declared.contains(type)) << type << " is in the clone table but declared nowhere";
    }
}

// Adds nothing to the fixture but a suite name of its own. GoogleTest does not allow TEST and
// TEST_F in one suite, and ComponentClone is already used with plain TEST.
class ComponentCloneInstantiate : public EngineFixture {};

// Each case goes through the same steps: make a sleeping template, add the component with its
// values, instantiate it, compare the copy with the template's root, then destroy the copy. Every
// case has its own template; only the outside node is shared.
TEST_F(ComponentCloneInstantiate, ACopyFromATemplateKeepsEveryAuthoredValue) {
    // Asleep, so that nothing here wakes (a voxel volume would generate, a source would play).
    Node& outsideNode = world().CreateNode("Outside");
    // Comes before the components are added, so that each of them joins a node that is already
    // inactive.
    outsideNode.SetActive(false);
    // The components are created in the order written, all on the one node. That node is not
    // destroyed during the loop, so these pointers stay good for every case.
    const Outside outside{.node = &outsideNode,
                          .rect = &outsideNode.AddComponent<UIRect>(),
                          .volume = &outsideNode.AddComponent<VoxelVolumeComponent>(),
                          .hull = &outsideNode.AddComponent<MarchingCubesHullComponent>(),
                          .paintable = &outsideNode.AddComponent<PaintableTextureComponent>(),
                          .line = &outsideNode.AddComponent<LineRenderer>(),
                          .loading = &outsideNode.AddComponent<LoadingMgr>()};

    for (const CloneCase& c : Cases()) {
        // Must come before add and check are called, as both are empty in a pending case.
        if (!c.pendingUntil.empty()) {
            continue;
        }
        // Adds the type's name to any failure reported until the end of this pass, including one
        // raised inside Instantiate, where no message names the type.
        SCOPED_TRACE(c.type);
        Template prefab(c.type);
        // Also has to come before add, since some cases turn on settings such as playOnAwake and
        // generateOnAwake that would act on an active node.
        prefab.Root().SetActive(false);  // the copy is compared as Instantiate made it, before it wakes
        c.add(prefab.Root(), outside);
        Node& copy = world().Instantiate(prefab);
        // A failed ASSERT inside check returns from that lambda only, so the copy is still
        // destroyed and the remaining types are still tested.
        c.check(prefab.Root(), copy);
        // Removes the copy before the next case, so that copies do not pile up in the world.
        Destroy(copy);
    }
    // Steps the world once after every copy has been handed to Destroy, so that any work this
    // leaves for the next step happens inside this test.
    Step(1);
}

}  // namespace
}  // namespace wb::test
