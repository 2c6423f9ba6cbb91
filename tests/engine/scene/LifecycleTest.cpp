/*
 * Pins down the order in which behaviours wake, start, update and die, and what happens to nodes,
 * handles and templates around those moments. Recorders attached to nodes append "label.Hook"
 * strings to one shared log, which the tests compare with an exact sequence after stepping frames,
 * loading scenes or destroying nodes. Waking happens at once on an active node outside a scene
 * build, while Start waits for a frame. Destruction also has two stages: the hooks run and handles
 * empty immediately, but the memory goes at the end of the frame.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"
#include "LifecycleRecorder.h"
#include "engine/scene/Template.h"

namespace wb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Lifecycle : public EngineFixture {
  protected:
    // Held by shared pointer so that recorders, including those cloned from a template, write to
    // the same vector the test reads.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

    LifecycleRecorder& Attach(Node& node, std::string label) {
        return node.AddComponent<LifecycleRecorder>(log, std::move(label));
    }
};

TEST_F(Lifecycle, HooksRunInOrderAcrossFrames) {
    Node& node = world().CreateNode("A");
    Attach(node, "a");
    EXPECT_THAT(*log, ElementsAre("a.Awake", "a.OnEnable"));
    // The first frame gives Start, Update and LateUpdate; the second gives only the last two,
    // since Start runs once. Disabling and enabling again afterwards does not bring it back.
    Step();
    Step();
    node.SetActive(false);
    node.SetActive(true);
    Destroy(node);
    EXPECT_THAT(*log, ElementsAre("a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                  "a.LateUpdate", "a.OnDisable", "a.OnEnable", "a.OnDisable", "a.OnDestroy"));
}

TEST_F(Lifecycle, SceneLoadWakesEveryBehaviourBeforeAnyStart) {
    // Registering stores the builder; LoadScene runs it. B is created as a child between the roots
    // A and C, so creation order and hierarchy order agree here.
    world().RegisterScene("Home", [this](World& w) {
        Node& a = w.CreateNode("A");
        Attach(a, "a");
        Node& b = a.CreateChild("B");
        Attach(b, "b");
        Attach(w.CreateNode("C"), "c");
    });
    world().LoadScene("Home");
    EXPECT_THAT(*log, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "c.Awake", "c.OnEnable"));
    log->clear();
    Step();
    EXPECT_THAT(*log, ElementsAre("a.Start", "b.Start", "c.Start", "a.Update", "b.Update", "c.Update",
                                  "a.LateUpdate", "b.LateUpdate", "c.LateUpdate"));
}

TEST_F(Lifecycle, SceneLoadKeepsSurvivorsAndDestroysTheRest) {
    world().RegisterScene("Loading", [this](World& w) {
        // Marks the node as a survivor of the next load; Drop has no such mark and is destroyed by
        // it.
        Attach(w.CreateNode("Keep"), "keep").GetNode().DontDestroyOnLoad();
        Attach(w.CreateNode("Drop"), "drop");
    });
    world().RegisterScene("Home", [this](World& w) { Attach(w.CreateNode("New"), "new"); });
    world().LoadScene("Loading");
    Step();
    const NodeRef drop(FindNode("Drop"));
    log->clear();
    // The switch happens at the end of the frame. The old nodes therefore still get a full Update
    // and LateUpdate, then Drop dies before the new scene wakes, and New has to wait another frame
    // for Start.
    auto op = SceneManager::LoadSceneAsync("Home");
    EXPECT_FALSE(op->isDone);
    Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(drop);
    EXPECT_NE(FindNode("Keep"), nullptr);
    EXPECT_NE(FindNode("New"), nullptr);
    EXPECT_THAT(*log, ElementsAre("keep.Update", "drop.Update", "keep.LateUpdate", "drop.LateUpdate",
                                  "drop.OnDisable", "drop.OnDestroy", "new.Awake", "new.OnEnable"));
}

TEST_F(Lifecycle, BehavioursAddedOnASurvivorWhileASceneBuildsRunAndUsedToSleepForever) {
    Node& keep = world().CreateNode("Keep");
    keep.DontDestroyOnLoad();
    // Created before Child, so it is the first child of Keep; the wake order expected below
    // depends on that.
    Node& dozing = keep.CreateChild("Dozing");
    dozing.SetActive(false);
    world().RegisterScene("Home", [&](World& w) {
        Attach(keep, "on");
        Attach(keep.CreateChild("Child"), "under");
        Attach(w.CreateNode("New"), "new");
        // Activated while the scene is still being built, so the recorder attached next must wake
        // with the others once the build ends.
        dozing.SetActive(true);
        Attach(dozing, "dozing");
    });
    world().LoadScene("Home");
    // Waking follows the hierarchy: Keep, its first child Dozing, its second child Child, then the
    // root New.
    EXPECT_THAT(*log, ElementsAre("on.Awake", "on.OnEnable", "dozing.Awake", "dozing.OnEnable", "under.Awake",
                                  "under.OnEnable", "new.Awake", "new.OnEnable"));
    log->clear();
    Step();
    // Start and the updates follow the order in which the behaviours were attached, so dozing
    // comes last here although it woke second.
    EXPECT_THAT(*log, ElementsAre("on.Start", "under.Start", "new.Start", "dozing.Start", "on.Update",
                                  "under.Update", "new.Update", "dozing.Update", "on.LateUpdate",
                                  "under.LateUpdate", "new.LateUpdate", "dozing.LateUpdate"));
}

TEST_F(Lifecycle, BehaviourEnabledMidFrameStartsNextFrame) {
    struct Spawner : Cloneable<Spawner, Behaviour> {
        std::function<void()> onUpdate;
        void Update() override {
            if (onUpdate) {
                // Empties onUpdate before calling it, so the callback runs once and the second
                // frame does not create another Late node.
                std::exchange(onUpdate, nullptr)();
            }
        }
    };
    Node& host = world().CreateNode("Host");
    host.AddComponent<Spawner>().onUpdate = [&] { Attach(world().CreateNode("Late"), "late"); };
    Step();
    // The new behaviour wakes inside the spawner's Update but gets neither Start nor LateUpdate in
    // that frame.
    EXPECT_THAT(*log, ElementsAre("late.Awake", "late.OnEnable"));
    Step();
    EXPECT_THAT(*log,
                ElementsAre("late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate"));
}

TEST_F(Lifecycle, DeactivatingParentDisablesChildrenAndInactiveChildStaysAsleep) {
    Node& parent = world().CreateNode("P");
    Node& child = parent.CreateChild("C");
    Node& sleeper = parent.CreateChild("S");
    // Switched off before its recorder is attached, so that recorder never wakes. Reactivating the
    // parent does not change the child's own flag, and no "s" entry appears in the log.
    sleeper.SetActive(false);
    Attach(child, "c");
    Attach(sleeper, "s");
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(*log, ElementsAre("c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"));
    EXPECT_FALSE(sleeper.ActiveInHierarchy());
}

TEST_F(Lifecycle, TemplatesNeverWakeAndInstancesWakeInsideInstantiate) {
    Template tmpl("Rocket");
    auto& recorder = tmpl.Root().AddComponent<LifecycleRecorder>();
    // Set as plain fields on the template. The instance logs "t.Awake" to this same vector, which
    // shows that the fields are copied before the hooks run.
    recorder.log = log;
    recorder.label = "t";
    tmpl.Root().CreateChild("Body");
    EXPECT_THAT(*log, IsEmpty());
    Node& copy = world().Instantiate(tmpl, Vec3(1, 2, 3), kIdentity);
    EXPECT_THAT(*log, ElementsAre("t.Awake", "t.OnEnable"));
    EXPECT_EQ(copy.name, "Rocket");
    EXPECT_EQ(copy.Position(), Vec3(1, 2, 3));
    ASSERT_EQ(copy.ChildCount(), 1);
    // The instance owns a recorder of its own, so changing it leaves the template's alone.
    EXPECT_NE(copy.GetComponent<LifecycleRecorder>(), &recorder);
}

TEST_F(Lifecycle, InstantiateClonesFieldsAndRemapsReferencesIntoTheCopy) {
    // Holds one reference into the template's own tree and one to a node outside it, since cloning
    // must treat the two differently.
    struct Holder : Cloneable<Holder, Behaviour> {
        NodeRef part;
        NodeRef outside;
        int value = 0;
    };
    Node& outsider = world().CreateNode("Outside");
    Template tmpl("Ship");
    Node& model = tmpl.Root().CreateChild("Model");
    auto& holder = tmpl.Root().AddComponent<Holder>();
    holder.part = model;
    holder.outside = outsider;
    holder.value = 7;

    Node& a = world().Instantiate(tmpl);
    Node& b = world().Instantiate(tmpl);
    auto* ha = a.GetComponent<Holder>();
    auto* hb = b.GetComponent<Holder>();
    EXPECT_EQ(ha->value, 7);
    // Model is the only child of the template root, so the remapped reference must be child 0 of
    // the same copy. Two instances are made to show that they do not share a part.
    EXPECT_EQ(ha->part.Get(), a.Child(0));
    EXPECT_EQ(hb->part.Get(), b.Child(0));
    EXPECT_EQ(ha->outside.Get(), &outsider);
}

TEST_F(Lifecycle, HandlesReadEmptyOnceTheNodeIsDestroyed) {
    Node& parent = world().CreateNode("P");
    Node& child = parent.CreateChild("C");
    const NodeRef parentRef(parent);
    const NodeRef childRef(child);
    // Destroying the parent takes the child with it, so both handles must read empty before any
    // frame has run.
    Destroy(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(FindNode("P"), nullptr);
    Step();  // memory released at the end of the frame
    Node& reused = world().CreateNode("Q");
    EXPECT_FALSE(parentRef);
    // The allocator may give Q the memory of a released node, so an old handle must not compare
    // equal to a new node on the strength of its address.
    EXPECT_FALSE(childRef == NodeRef(reused));
}

TEST_F(Lifecycle, DestroyDuringUpdateDoesNotBreakTheWalk) {
    struct Killer : Cloneable<Killer, Behaviour> {
        NodeRef victim;
        void Update() override {
            // The handle reads empty in the second frame, which keeps the killer from destroying
            // the same node twice.
            if (Node* v = victim.Get()) {
                Destroy(*v);
            }
        }
    };
    Node& killer = world().CreateNode("K");
    Node& victim = world().CreateNode("V");
    killer.AddComponent<Killer>().victim = victim;  // updates first: its behaviour was created first
    Attach(victim, "v");
    // Both behaviours start before any update, so the victim logs Start; the killer's Update then
    // removes it before its own turn, and no v.Update follows.
    Step();
    Step();
    EXPECT_THAT(*log, ElementsAre("v.Awake", "v.OnEnable", "v.Start", "v.OnDisable", "v.OnDestroy"));
}

TEST_F(Lifecycle, AttachingToADestroyedNodeIsRefusedAndUsedToReadFreedMemory) {
    struct Ticker : Cloneable<Ticker, Behaviour> {
        int updates = 0;
        void Update() override { ++updates; }
    };
    // A template's recorder does not wake, so "spark" could reach the log only if an instance were
    // made.
    Template spark("Spark");
    spark.Root().AddComponent<LifecycleRecorder>(log, "spark");
    Node& mover = world().CreateNode("Mover");
    auto& ticker = mover.AddComponent<Ticker>();
    // Four ways to hang something on a destroyed node. Each is tried on a fresh one, and the name
    // is printed if a check fails.
    const std::vector<std::pair<std::string, std::function<void(Node&)>>> attaches = {
        {"AddComponent", [&](Node& dead) { Attach(dead, "added"); }},
        {"CreateChild", [&](Node& dead) { Attach(dead.CreateChild("Child"), "child"); }},
        {"Instantiate", [&](Node& dead) { world().Instantiate(spark.Root(), &dead); }},
        {"SetParent", [&](Node& dead) { mover.SetParent(&dead); }},
    };
    for (const auto& [call, attach] : attaches) {
        Node& dead = world().CreateNode("Dead");
        // The node object stays readable until the end of the frame, which is what allows the
        // calls and the ChildCount check below.
        Destroy(dead);
        // Counted after the destruction, so the later comparison shows only what the refused call
        // left behind.
        const size_t behaviours = world().BehaviourCount();
        EXPECT_THROW(attach(dead), AssertionError) << call;
        EXPECT_EQ(dead.ChildCount(), 0) << call;
        EXPECT_EQ(world().BehaviourCount(), behaviours) << call;
        const int updates = ticker.updates;
        Step(2);  // the first frame frees the node; the second used to start what was left on it
        EXPECT_THAT(*log, IsEmpty()) << call;
        EXPECT_EQ(mover.Parent(), nullptr) << call;
        // One update for each of the two frames shows that a refused SetParent leaves the mover
        // alive and still being updated.
        EXPECT_EQ(ticker.updates, updates + 2) << call;
    }
}

TEST_F(Lifecycle, FindReturnsActiveNodesOnly) {
    Node& a = world().CreateNode("A");
    Node& x = a.CreateChild("X");
    Node& y = world().CreateNode("X");
    EXPECT_EQ(FindNode("X"), &x);
    // Hides X through its parent while its own flag stays on, so the search has to respect the
    // whole chain and moves on to the root X.
    a.SetActive(false);
    EXPECT_EQ(FindNode("X"), &y);
    y.SetActive(false);
    EXPECT_EQ(FindNode("X"), nullptr);
}

TEST_F(Lifecycle, ReparentingKeepsTheWorldPose) {
    Node& parent = world().CreateNode("P");
    parent.localPosition = Vec3(10, 0, 0);
    parent.localRotation = Euler(0, 90, 0);
    parent.localScale = Vec3(2.0f);
    Node& child = world().CreateNode("C");
    child.localPosition = Vec3(1, 2, 3);
    // The local values must change to keep the world pose: under a parent scaled by 2, the child's
    // local scale has to become 0.5 for its world scale to stay 1.
    child.SetParent(&parent);
    EXPECT_TRUE(ApproxEqual(child.Position(), Vec3(1, 2, 3)));
    EXPECT_TRUE(ApproxEqual(child.LossyScale(), Vec3(1.0f)));
    // Without a parent, local and world values are the same, so the position can be read back
    // directly.
    child.SetParent(nullptr);
    EXPECT_TRUE(ApproxEqual(child.localPosition, Vec3(1, 2, 3)));
}

}  // namespace
}  // namespace wb::test
