#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Assert.h"

namespace wb {

class Node;

/// A non-owning handle to a node that reads as empty once the node is destroyed: it carries the
/// generation of the node's slot, and a destroyed node's slot moves to the next generation.
/// Copying a handle while a node tree is being instantiated points the copy at the instantiated
/// counterpart of a node inside that tree, so template fields that name their own parts stay inside
/// each copy.
class NodeRef {
  public:
    NodeRef() = default;
    NodeRef(const Node* node);  // NOLINT: implicit, a node converts to its handle
    NodeRef(const Node& node) : NodeRef(&node) {}
    NodeRef(const NodeRef& other);
    NodeRef& operator=(const NodeRef& other) = default;

    /// The node, or nullptr once it was destroyed (or for an empty handle).
    Node* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    Node* operator->() const {
        Node* node = Get();
        Expect(node != nullptr, "NodeRef: the node is empty or destroyed");
        return node;
    }
    Node& operator*() const { return *operator->(); }
    bool operator==(const NodeRef& other) const {
        return index_ == other.index_ && generation_ == other.generation_;
    }
    bool operator==(const Node* node) const { return Get() == node; }
    void Reset() { index_ = generation_ = 0; }
    uint64_t Key() const { return (static_cast<uint64_t>(index_) << 32) | generation_; }

  private:
    friend class Node;
    uint32_t index_ = 0;  // slot 0 is never used, so zero means empty
    uint32_t generation_ = 0;
};

namespace detail {

/// The slot table behind NodeRef. Main thread only.
struct NodeSlots {
    static uint32_t Acquire(Node* node, uint32_t& generationOut);
    static void Release(uint32_t index);
    static Node* Lookup(uint32_t index, uint32_t generation);
    static uint32_t GenerationOf(uint32_t index);
};

/// While alive, NodeRef copies that point into the source tree are redirected to the copy.
class RemapScope {
  public:
    explicit RemapScope(std::function<Node*(const Node*)> map);
    ~RemapScope();
    RemapScope(const RemapScope&) = delete;
    RemapScope& operator=(const RemapScope&) = delete;
    static Node* Map(const Node* node);

  private:
    std::function<Node*(const Node*)> map_;
    RemapScope* previous_;
};

}  // namespace detail
}  // namespace wb

template <>
struct std::hash<wb::NodeRef> {
    size_t operator()(const wb::NodeRef& ref) const noexcept { return std::hash<uint64_t>{}(ref.Key()); }
};
