#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Behaviour.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace wb {

class RoutineScheduler;
class World;

/// Builds the nodes of a scene. Lifecycle calls wait until the builder returns, so every behaviour of a
/// scene gets Awake and OnEnable with its authored values, and all of them before any Start.
using SceneBuilder = std::function<void(World&)>;

/// The done flag of an asynchronous scene load.
struct AsyncOperation {
    bool isDone = false;
    float progress = 0.0f;
};

/// Observers of the lifecycle (the routine scheduler stops the routines of sleeping behaviours, the
/// tween manager kills the tweens of destroyed nodes).
class NodeLifecycleListener {
  public:
    virtual ~NodeLifecycleListener() = default;
    /// The behaviour's node left the active hierarchy, or the behaviour is being destroyed.
    virtual void OnBehaviourSleep(Behaviour& behaviour) = 0;
    virtual void OnNodeDestroyed(Node& node) = 0;
};

/// The live scene graph: root nodes, the lifecycle of every component in it, the behaviour update
/// lists, destruction and scene loading.
class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- nodes ---
    /// A new active root node (or child of `parent`).
    Node& CreateNode(std::string name, Node* parent = nullptr);
    /// Deep copy of `source` (a template root or any node), behaviours with their field values. The
    /// copy's Awake/OnEnable run inside this call when the source is active.
    Node& Instantiate(const Node& source, Node* parent = nullptr);
    Node& Instantiate(const Node& source, Vec3 position, Quat rotation, Node* parent = nullptr);
    /// The same with the pose optional; `beforeWake` runs on the placed copy before its Awake/OnEnable (a
    /// pool attaches its membership there, so that an instance can go back to its pool as it wakes).
    Node& Instantiate(const Node& source, const Vec3* position, const Quat* rotation, Node* parent,
                      const std::function<void(Node&)>& beforeWake = nullptr);
    Node& Instantiate(const Template& source) { return Instantiate(source.Root()); }
    Node& Instantiate(const Template& source, Vec3 position, Quat rotation, Node* parent = nullptr) {
        return Instantiate(source.Root(), position, rotation, parent);
    }
    /// Destroys a node and its subtree: OnDisable and OnDestroy run now, routines and tweens end, every
    /// handle to the nodes reads empty at once. The memory is released at the end of the frame.
    void Destroy(Node& node);
    /// Destroys every node, survivors included (OnDisable and OnDestroy run): the engine's shutdown.
    void DestroyAll();
    /// First active node of that name, in hierarchy order (roots in order, depth first).
    Node* Find(std::string_view name) const;
    int RootCount() const { return static_cast<int>(roots_.size()); }
    Node* Root(int index) const { return roots_[static_cast<size_t>(index)].get(); }

    // --- scenes ---
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    /// Replaces the current scene with `name`, keeping the survivors. Inside a frame the change happens at
    /// the end of the frame; outside one, at once.
    void LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_; }

    // --- frame phases (called by the engine) ---
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    /// Applies a pending scene load and frees destroyed nodes.
    void EndFrame();
    void SetInFrame(bool inFrame) { inFrame_ = inFrame; }

    /// The scheduler that runs the routines of this world's behaviours (the engine gives its own).
    void SetRoutines(RoutineScheduler& routines) { routines_ = &routines; }
    RoutineScheduler& Routines() const;

    void AddListener(NodeLifecycleListener* listener) { listeners_.push_back(listener); }
    void RemoveListener(NodeLifecycleListener* listener);

    /// Number of live behaviours (for tests and benchmarks).
    size_t BehaviourCount() const;

  private:
    friend class Node;
    friend class Component;
    enum class Phase { Start, Update, LateUpdate };

    void RunPhase(Phase phase);
    void ExpectLiveParent(const Node& parent, std::string_view call) const;
    void Refresh(Node& node);
    void RefreshComponent(Component& component);
    /// Puts a new node at the end of `parent`'s children, or of the roots.
    Node& Adopt(std::unique_ptr<Node> node, Node* parent);
    void Register(Component& component);
    void DisableRecursive(Node& node);
    void DestroyRecursive(Node& node);
    std::unique_ptr<Node> CloneTree(const Node& source, std::vector<std::pair<const Node*, Node*>>& map);
    void CopyComponents(const Node& source, Node& copy);
    void PerformSceneLoad(const std::string& name);
    std::vector<NodeRef> RootRefs() const;
    void Compact();

    std::vector<std::unique_ptr<Node>> roots_;
    std::vector<Behaviour*> behaviours_;  // creation order; destroyed entries are nullptr until Compact
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<NodeLifecycleListener*> listeners_;
    RoutineScheduler* routines_ = nullptr;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    std::vector<std::shared_ptr<AsyncOperation>> pendingOps_;
    uint64_t nextSequence_ = 1;
    int suspend_ = 0;
    int walking_ = 0;
    bool inFrame_ = false;
    bool hasNullBehaviours_ = false;
};

}  // namespace wb
