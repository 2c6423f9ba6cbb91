/*
 * Owns the live node trees and drives their components through waking, enabling, updating and
 * destruction. New nodes enter through Adopt, and Refresh then compares each component's flags
 * with its node's state and makes the callbacks that are due. Destroyed nodes move to graveyard_
 * and their behaviours become nullptr in behaviours_, so code still walking either structure keeps
 * valid memory. Two counters guard this: suspend_ postpones lifecycle callbacks, and walking_
 * postpones freeing and compaction. EndFrame performs a pending scene load first and cleans up
 * afterwards.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"

namespace wb {
namespace {

// A snapshot of handles, because callbacks made while walking the children may add, move or
// destroy some of them.
std::vector<NodeRef> ChildRefs(const Node& node) {
    std::vector<NodeRef> refs;
    refs.reserve(static_cast<size_t>(node.ChildCount()));
    for (int i = 0; i < node.ChildCount(); ++i) {
        refs.emplace_back(node.Child(i));
    }
    return refs;
}

/// Counts a nesting level while it lives: a lifecycle hold (the nodes are brought up to date afterwards) or
/// a walk of the behaviour list (which must not be compacted under it).
class Nesting {
  public:
    explicit Nesting(int& depth) : depth_(depth) { ++depth_; }
    // Runs on an exception as well, so a throwing builder or behaviour cannot leave the counter
    // raised.
    ~Nesting() { --depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

  private:
    int& depth_;
};

}  // namespace

World::World() = default;

void World::ExpectLiveParent(const Node& parent, std::string_view call) const {
    Expect(parent.world_ == this,
           [call] { return std::string(call) + ": the parent belongs to another world"; });
    // A destroyed node is freed at the end of the frame, and whatever hangs below it with it.
    Expect(!parent.destroyed_, [&] {
        return std::string(call) + ": the parent \"" + parent.name +
               "\" was destroyed; nothing can be attached to it";
    });
}

// Neither OnDisable nor OnDestroy runs here; DestroyAll has to come first where game code needs
// those calls.
World::~World() {
    // Tear down without callbacks into game code: the engine is going away.
    listeners_.clear();
    roots_.clear();
    graveyard_.clear();
}

Node& World::CreateNode(std::string name, Node* parent) {
    if (parent != nullptr) {
        ExpectLiveParent(*parent, "CreateNode");
    }
    auto node = std::make_unique<Node>(std::move(name));
    node->world_ = this;
    return Adopt(std::move(node), parent);
}

Node& World::Adopt(std::unique_ptr<Node> node, Node* parent) {
    // Taken before the move: the unique_ptr is empty afterwards, but the node itself stays at the
    // same address.
    Node& ref = *node;
    if (parent != nullptr) {
        node->parent_ = parent;
        parent->children_.push_back(std::move(node));
    } else {
        roots_.push_back(std::move(node));
    }
    return ref;
}

// Copies nodes without their components and records each source and copy pair, parents before
// children. Components have to wait until the whole map exists, since a field on the root may name
// a node deep in the tree. A new Node field that instances should inherit must be added here.
std::unique_ptr<Node> World::CloneTree(const Node& source, std::vector<std::pair<const Node*, Node*>>& map) {
    auto copy = std::make_unique<Node>(source.name);
    copy->world_ = this;
    copy->tag = source.tag;
    copy->layer = source.layer;
    copy->localPosition = source.localPosition;
    copy->localRotation = source.localRotation;
    copy->localScale = source.localScale;
    copy->activeSelf_ = source.activeSelf_;
    map.emplace_back(&source, copy.get());
    for (const auto& child : source.children_) {
        auto childCopy = CloneTree(*child, map);
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    return copy;
}

void World::CopyComponents(const Node& source, Node& copy) {
    for (const auto& component : source.components_) {
        std::unique_ptr<Component> clone = component->Clone();
        clone->node_ = &copy;
        Component& ref = *clone;
        copy.components_.push_back(std::move(clone));
        // Registration follows the order of the map, so a parent's behaviours come before those of
        // its children in the update list.
        Register(ref);
    }
}

Node& World::Instantiate(const Node& source, Node* parent) {
    return Instantiate(source, nullptr, nullptr, parent);
}

Node& World::Instantiate(const Node& source, Vec3 position, Quat rotation, Node* parent) {
    return Instantiate(source, &position, &rotation, parent);
}

// Builds the copy in a fixed order: nodes, components, attachment, pose, beforeWake, and only then
// Refresh. A null position or rotation keeps the source's local value. When a scene builder calls
// this, suspend_ is already raised, so the final Refresh does nothing and waking waits for
// PerformSceneLoad.
Node& World::Instantiate(const Node& source, const Vec3* position, const Quat* rotation, Node* parent,
                         const std::function<void(Node&)>& beforeWake) {
    Expect(!source.destroyed_, "Instantiate: the source node was destroyed");
    if (parent != nullptr) {
        ExpectLiveParent(*parent, "Instantiate");
    }
    std::vector<std::pair<const Node*, Node*>> map;
    std::unique_ptr<Node> root = CloneTree(source, map);
    {
        std::unordered_map<const Node*, Node*> lookup(map.begin(), map.end());
        // If the source root R has a child C, a handle to C becomes one to the copy of C, while a
        // handle to a node outside the tree finds no entry and stays as it is. The scope closes
        // before any waking starts, so handles that game code copies in Awake are not redirected.
        detail::RemapScope remap([&lookup](const Node* n) -> Node* {
            auto it = lookup.find(n);
            return it == lookup.end() ? nullptr : it->second;
        });
        for (const auto& [from, to] : map) {
            CopyComponents(*from, *to);
        }
    }
    Node& ref = Adopt(std::move(root), parent);
    if (position != nullptr) {
        ref.SetPosition(*position);
    }
    if (rotation != nullptr) {
        ref.SetRotation(*rotation);
    }
    if (beforeWake) {
        // Components that beforeWake adds or switches on are held back too, and wake in the
        // Refresh below.
        const Nesting asleep(suspend_);
        beforeWake(ref);
    }
    Refresh(ref);
    return ref;
}

void World::Register(Component& component) {
    if (auto* behaviour = dynamic_cast<Behaviour*>(&component)) {
        behaviour->sequence_ = nextSequence_++;
        // The index lets DestroyRecursive clear this entry without a search; Compact must keep it
        // current.
        behaviour->listIndex_ = behaviours_.size();
        behaviours_.push_back(behaviour);
    }
}

// Brings one component in line with its node and its own enabled flag. Each flag is set before its
// callback, so a callback that leads back here does not trigger the same call twice. While
// suspended it does nothing and relies on a later Refresh.
void World::RefreshComponent(Component& c) {
    if (suspend_ > 0 || c.destroyed_) {
        return;
    }
    Node& node = *c.node_;
    if (!node.ActiveInHierarchy()) {
        if (c.live_) {
            c.live_ = false;
            c.OnDisable();
        }
        // Routines end when the node goes inactive, whether or not the component was enabled.
        // Disabling the component alone, further down, does not notify the listeners.
        if (auto* behaviour = dynamic_cast<Behaviour*>(&c);
            behaviour != nullptr && behaviour->routineCount_ > 0) {
            for (auto* listener : listeners_) {
                listener->OnBehaviourSleep(*behaviour);
            }
        }
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        // Awake may have destroyed the component or switched its node off, and then OnEnable must
        // not follow.
        if (c.destroyed_ || !node.ActiveInHierarchy()) {
            return;
        }
    }
    if (c.enabled_ && !c.live_) {
        c.live_ = true;
        c.OnEnable();
    } else if (!c.enabled_ && c.live_) {
        c.live_ = false;
        c.OnDisable();
    }
}

// Refreshes a node's components, then its children, while callbacks may change the tree. The
// raised walking_ keeps a node destroyed on the way in memory, so the references held here stay
// valid.
void World::Refresh(Node& node) {
    if (suspend_ > 0 || node.destroyed_) {
        return;
    }
    ++walking_;
    const NodeRef self(node);
    // An index and a fresh count each time, since a callback may add components and reallocate the
    // vector. The handle turns empty once the node is destroyed, which ends the loop.
    for (int i = 0; i < node.ComponentCount() && self; ++i) {
        RefreshComponent(*node.components_[static_cast<size_t>(i)]);
    }
    if (self) {
        for (const NodeRef& child : ChildRefs(node)) {
            // A child moved to another parent since the snapshot is skipped here.
            if (Node* c = child.Get(); c != nullptr && c->parent_ == &node) {
                Refresh(*c);
            }
        }
    }
    --walking_;
}

// Works in two passes: the whole subtree gets OnDisable while all its handles still resolve, and
// only then is it marked and given OnDestroy. Children stay attached to the destroyed node, so a
// single graveyard entry keeps the subtree alive until cleanup.
void World::Destroy(Node& node) {
    if (node.destroyed_) {
        return;
    }
    if (node.world_ != this) {
        // A template node: no lifecycle ever ran, so it can go at once (a template root stays with its
        // owner).
        if (node.parent_ != nullptr) {
            node.DetachFromParent();
        }
        return;
    }
    ++walking_;
    DisableRecursive(node);
    DestroyRecursive(node);
    --walking_;
    if (std::unique_ptr<Node> owned = node.DetachFromParent()) {
        graveyard_.push_back(std::move(owned));
    }
}

void World::DisableRecursive(Node& node) {
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component& c = *node.components_[i];
        // Testing live_ spares components that are already disabled or were never enabled a second
        // OnDisable.
        if (c.live_) {
            c.live_ = false;
            c.OnDisable();
        }
    }
    for (const NodeRef& child : ChildRefs(node)) {
        if (Node* c = child.Get()) {
            DisableRecursive(*c);
        }
    }
}

void World::DestroyRecursive(Node& node) {
    if (node.destroyed_) {
        return;
    }
    // Set before the callbacks, so destroying the node again from OnDestroy returns at once and
    // attaching children to it is refused.
    node.destroyed_ = true;
    for (size_t i = 0; i < node.components_.size(); ++i) {
        Component& c = *node.components_[i];
        if (c.destroyed_) {
            continue;
        }
        c.destroyed_ = true;
        if (auto* behaviour = dynamic_cast<Behaviour*>(&c)) {
            if (behaviour->routineCount_ > 0) {
                for (auto* listener : listeners_) {
                    listener->OnBehaviourSleep(*behaviour);
                }
            }
            // Cleared rather than erased: RunPhase may be walking this list by index, and erasing
            // would shift the entries it has yet to visit.
            behaviours_[behaviour->listIndex_] = nullptr;
            hasNullBehaviours_ = true;
        }
        // OnDestroy pairs with Awake, so a component whose node was never active gets neither.
        if (c.awoken_) {
            c.OnDestroy();
        }
    }
    for (auto* listener : listeners_) {
        listener->OnNodeDestroyed(node);
    }
    // Released after OnDestroy and the listeners, so existing handles still resolve during those
    // calls. A handle newly made from the node is already empty, because the constructor checks
    // for destruction.
    detail::NodeSlots::Release(node.slot_);
    for (size_t i = 0; i < node.children_.size(); ++i) {
        DestroyRecursive(*node.children_[i]);
    }
}

void World::DestroyAll() {
    // Handles, because each Destroy takes a node out of roots_ and its callbacks may destroy other
    // roots.
    for (const NodeRef& ref : RootRefs()) {
        if (Node* n = ref.Get()) {
            Destroy(*n);
        }
    }
    // Called from within a walk, this leaves the freeing to a later EndFrame.
    if (walking_ == 0) {
        graveyard_.clear();
        Compact();
    }
}

std::vector<NodeRef> World::RootRefs() const {
    std::vector<NodeRef> refs;
    refs.reserve(roots_.size());
    for (const auto& root : roots_) {
        refs.emplace_back(root.get());
    }
    return refs;
}

// Searches with an explicit stack, filled in reverse so that nodes come off in hierarchy order.
// With roots A and B, and A1 and A2 under A, the visits go A, A1, A2, B. An inactive node hides
// its whole subtree; no match gives nullptr.
Node* World::Find(std::string_view name) const {
    std::vector<const Node*> stack;
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
        stack.push_back(it->get());
    }
    while (!stack.empty()) {
        const Node* n = stack.back();
        stack.pop_back();
        if (!n->activeSelf_ || n->destroyed_) {
            continue;
        }
        if (n->name == name) {
            return const_cast<Node*>(n);
        }
        for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it) {
            stack.push_back(it->get());
        }
    }
    return nullptr;
}

void World::RegisterScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::HasScene(std::string_view name) const {
    return scenes_.find(name) != scenes_.end();
}

void World::LoadScene(std::string_view name) {
    Expect(HasScene(name), "LoadScene: no scene is registered under that name: " + std::string(name));
    if (inFrame_) {
        // There is one pending name, so the last request in a frame wins.
        pendingScene_ = std::string(name);
    } else {
        PerformSceneLoad(std::string(name));
    }
}

// Waits for EndFrame even when called outside a frame, unlike LoadScene.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(std::string_view name) {
    Expect(HasScene(name), "LoadSceneAsync: no scene is registered under that name: " + std::string(name));
    auto op = std::make_shared<AsyncOperation>();
    pendingScene_ = std::string(name);
    pendingOps_.push_back(op);
    return op;
}

void World::PerformSceneLoad(const std::string& name) {
    // A copy, so the running builder stays intact even if it registers another scene under its own
    // name.
    const SceneBuilder builder = scenes_.at(name);
    std::vector<NodeRef> doomed;
    for (const auto& root : roots_) {
        if (!root->surviveSceneLoad_) {
            doomed.emplace_back(root.get());
        }
    }
    for (const NodeRef& ref : doomed) {
        if (Node* n = ref.Get()) {
            Destroy(*n);
        }
    }
    // Set before building, so the builder already sees the new name as the active scene.
    activeScene_ = name;
    {
        // Instantiate inside the builder may raise the count from 1 to 2 and back to 1, which
        // still holds callbacks until the builder returns.
        const Nesting asleep(suspend_);
        builder(*this);
    }
    // Every root, the survivors too: the builder may have added behaviours on or under them, or switched
    // them on or off, and all of that waited for it.
    for (const NodeRef& ref : RootRefs()) {
        if (Node* n = ref.Get()) {
            Refresh(*n);
        }
    }
    Log::Info("Scene loaded: " + name);
}

void World::RunStarts() {
    RunPhase(Phase::Start);
}

void World::RunUpdates() {
    RunPhase(Phase::Update);
}

void World::RunLateUpdates() {
    RunPhase(Phase::LateUpdate);
}

void World::RunPhase(Phase phase) {
    // Behaviours made during the walk join the next one; destroyed ones read as nullptr until Compact.
    const Nesting walking(walking_);
    // With 3 behaviours at the start, one created during the walk gets index 3 and is not visited.
    // Entries are read by index because such an addition may reallocate the vector.
    const size_t count = behaviours_.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        // Checked at each behaviour's turn, so one disabled by an earlier behaviour is skipped in
        // this same walk.
        if (b == nullptr || !b->live_) {
            continue;
        }
        if (phase == Phase::Start) {
            // Start runs once in a lifetime, not on every enabling. A behaviour enabled after the
            // Start phase gets no updates until a later RunStarts has reached it.
            if (!b->started_) {
                b->started_ = true;
                b->Start();
            }
        } else if (b->started_) {
            phase == Phase::Update ? b->Update() : b->LateUpdate();
        }
    }
}

void World::EndFrame() {
    if (pendingScene_) {
        // Copied and cleared before loading, so a scene requested by the builder is kept for the
        // next EndFrame instead of being wiped.
        const std::string name = *pendingScene_;
        pendingScene_.reset();
        PerformSceneLoad(name);
        for (auto& op : pendingOps_) {
            op->progress = 1.0f;
            op->isDone = true;
        }
        pendingOps_.clear();
    }
    // Comes after the load, so the nodes of the replaced scene are freed in the same call.
    if (walking_ == 0) {
        graveyard_.clear();
        Compact();
    }
}

// Closes the gaps in place and keeps the order: [A, nullptr, C] becomes [A, C], and C's listIndex_
// goes from 2 to 1. It moves entries, so it must run only while walking_ is 0.
void World::Compact() {
    if (!hasNullBehaviours_) {
        return;
    }
    size_t out = 0;
    for (Behaviour* b : behaviours_) {
        if (b != nullptr) {
            b->listIndex_ = out;
            behaviours_[out++] = b;
        }
    }
    behaviours_.resize(out);
    hasNullBehaviours_ = false;
}

// SetRoutines must have been called first; the world only borrows the scheduler.
RoutineScheduler& World::Routines() const {
    Expect(routines_ != nullptr, "World: no routine scheduler was given, so no routine can run");
    return *routines_;
}

// Removes every entry for this listener, and does nothing if there is none. The list must not
// change during a notification, since those loops iterate it directly.
void World::RemoveListener(NodeLifecycleListener* listener) {
    std::erase(listeners_, listener);
}

size_t World::BehaviourCount() const {
    return static_cast<size_t>(
        std::count_if(behaviours_.begin(), behaviours_.end(), [](auto* b) { return b; }));
}

}  // namespace wb
