/*
 * Turns nodes into checked handles through one process-wide slot table. Acquire gives a node an
 * index and the slot's current generation, Release raises that generation, and Lookup returns the
 * node only while both still match. Copying a handle also asks the innermost open RemapScope, if
 * there is one, for a counterpart node.
 */
#include "engine/scene/NodeRef.h"

#include <vector>

#include "engine/scene/Node.h"

namespace wb {
namespace detail {
namespace {

struct Slot {
    Node* node = nullptr;
    uint32_t generation = 1;
};

struct SlotTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
    std::vector<uint32_t> free;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

RemapScope*& CurrentRemap() {
    static RemapScope* current = nullptr;
    return current;
}

}  // namespace

uint32_t NodeSlots::Acquire(Node* node, uint32_t& generationOut) {
    SlotTable& t = Table();
    uint32_t index = 0;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].node = node;
    generationOut = t.slots[index].generation;
    return index;
}

void NodeSlots::Release(uint32_t index) {
    SlotTable& t = Table();
    Slot& slot = t.slots[index];
    slot.node = nullptr;
    // With slot 5 at generation 1, releasing makes it 2, so a handle (5, 1) reads nullptr even
    // after the slot holds another node.
    ++slot.generation;
    t.free.push_back(index);
}

Node* NodeSlots::Lookup(uint32_t index, uint32_t generation) {
    const SlotTable& t = Table();
    if (index == 0 || index >= t.slots.size()) {
        return nullptr;
    }
    const Slot& slot = t.slots[index];
    return slot.generation == generation ? slot.node : nullptr;
}

uint32_t NodeSlots::GenerationOf(uint32_t index) {
    return Table().slots[index].generation;
}

RemapScope::RemapScope(std::function<Node*(const Node*)> map)
    : map_(std::move(map)), previous_(CurrentRemap()) {
    CurrentRemap() = this;
}

RemapScope::~RemapScope() {
    // Scopes form a stack through previous_, so they must end in the reverse order of their
    // creation.
    CurrentRemap() = previous_;
}

Node* RemapScope::Map(const Node* node) {
    RemapScope* scope = CurrentRemap();
    return scope == nullptr ? nullptr : scope->map_(node);
}

}  // namespace detail

NodeRef::NodeRef(const Node* node) {
    if (node != nullptr && !node->IsDestroyed()) {
        index_ = node->slot_;
        generation_ = node->generation_;
    }
}

NodeRef::NodeRef(const NodeRef& other) : index_(other.index_), generation_(other.generation_) {
    if (index_ != 0) {
        // Without a counterpart, or with no scope open, the copy keeps the original index and
        // generation. Assignment is defaulted in the header, so it is not redirected.
        if (Node* mapped = detail::RemapScope::Map(other.Get())) {
            index_ = mapped->slot_;
            generation_ = mapped->generation_;
        }
    }
}

Node* NodeRef::Get() const {
    return detail::NodeSlots::Lookup(index_, generation_);
}

}  // namespace wb
