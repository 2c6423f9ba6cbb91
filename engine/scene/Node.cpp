/*
 * Keeps the scene tree and derives world transforms from it. A node is owned by the children_ list
 * of its parent or the roots_ list of its world, and moving it means passing that unique_ptr from
 * one list to another. Position, Rotation and the matrices are computed by walking up the parents
 * at each call, so nothing is cached or needs invalidating. Changes to the parent, the active flag
 * or the components are followed by a call into the world, which updates the components'
 * lifecycle.
 */
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace wb {

Node::Node(std::string nodeName) : name(std::move(nodeName)) {
    slot_ = detail::NodeSlots::Acquire(this, generation_);
}

Node::~Node() {
    // Children and components go first, while this node is still intact for them.
    components_.clear();
    children_.clear();
    if (!destroyed_) {
        detail::NodeSlots::Release(slot_);
    }
}

Node& Node::Root() {
    Node* n = this;
    while (n->parent_ != nullptr) {
        n = n->parent_;
    }
    return *n;
}

Node* Node::Child(int index) const {
    if (index < 0 || index >= ChildCount()) {
        return nullptr;
    }
    return children_[static_cast<size_t>(index)].get();
}

int Node::SiblingIndex() const {
    if (parent_ != nullptr) {
        const auto& siblings = parent_->children_;
        for (size_t i = 0; i < siblings.size(); ++i) {
            if (siblings[i].get() == this) {
                return static_cast<int>(i);
            }
        }
    } else if (world_ != nullptr) {
        for (size_t i = 0; i < world_->roots_.size(); ++i) {
            if (world_->roots_[i].get() == this) {
                return static_cast<int>(i);
            }
        }
    }
    // A template root is in no list and reads as 0.
    return 0;
}

void Node::SetSiblingIndex(int index) {
    auto* list = parent_ != nullptr ? &parent_->children_ : (world_ != nullptr ? &world_->roots_ : nullptr);
    if (list == nullptr) {
        return;
    }
    auto it = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
    if (it == list->end()) {
        return;
    }
    // Ownership is taken out first; erasing the full pointer would delete this node.
    std::unique_ptr<Node> self = std::move(*it);
    list->erase(it);
    // The index applies to the list without this node: in A, B, C, moving A to 1 gives B, A, C.
    // Negative values go to the front, large ones to the end.
    const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list->size());
    list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

// Hands ownership to the caller, who must store it in another list, or the node dies with the
// returned pointer. Returns null, changing nothing, when no list owns the node.
std::unique_ptr<Node> Node::DetachFromParent() {
    auto* list = parent_ != nullptr ? &parent_->children_ : (world_ != nullptr ? &world_->roots_ : nullptr);
    if (list == nullptr) {
        return nullptr;
    }
    auto it = std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
    if (it == list->end()) {
        return nullptr;
    }
    std::unique_ptr<Node> self = std::move(*it);
    list->erase(it);
    parent_ = nullptr;
    return self;
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) {
        return;
    }
    // IsChildOf also counts a node as its own child. A parent from below would close a loop, and
    // the walks up the tree would never end.
    Expect(parent == nullptr || !parent->IsChildOf(*this), "SetParent: the new parent lies below the node");
    Expect(parent == nullptr || parent->world_ == world_, "SetParent: the new parent is in another world");
    Expect(parent == nullptr || !parent->destroyed_, [parent] {
        return "SetParent: the new parent \"" + parent->name +
               "\" was destroyed; nothing can be attached to it";
    });
    Expect(parent != nullptr || world_ != nullptr, "SetParent: a template node cannot become a root");
    // The world pose is read while the old parent is still linked; detaching clears parent_ and
    // would change the result.
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = LossyScale();
    std::unique_ptr<Node> self = DetachFromParent();
    if (!self) {
        return;  // a template root has no owner to move from
    }
    if (parent != nullptr) {
        parent_ = parent;
        parent->children_.push_back(std::move(self));
    } else {
        world_->roots_.push_back(std::move(self));
    }
    if (worldPositionStays) {
        // These setters convert through parent_, so they must follow the relinking.
        SetPosition(position);
        SetRotation(rotation);
        const Vec3 parentScale = parent_ != nullptr ? parent_->LossyScale() : Vec3(1.0f);
        // World scale 6 under a parent scale of -2 gives 6 / 2 * -1 = -3, and -3 * -2 is 6 again.
        // On a parent axis of 0 the floor avoids a division by zero and the sign makes the result
        // 0.
        localScale = scale / glm::max(glm::abs(parentScale), Vec3(1e-12f)) * glm::sign(parentScale);
    }
    if (world_ != nullptr) {
        // The new ancestors may differ in activity, so the node's components may have to switch on
        // or off.
        world_->Refresh(*this);
    }
}

Node& Node::CreateChild(std::string childName) {
    if (world_ != nullptr) {
        return world_->CreateNode(std::move(childName), this);
    }
    auto child = std::make_unique<Node>(std::move(childName));
    child->parent_ = this;
    // Taken before the move, which leaves child empty.
    Node& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == &ancestor) {
            return true;
        }
    }
    return false;
}

// One inactive or destroyed ancestor is enough to make the whole subtree inactive.
bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->activeSelf_ || n->destroyed_) {
            return false;
        }
    }
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active || destroyed_) {
        return;
    }
    activeSelf_ = active;
    if (world_ != nullptr) {
        world_->Refresh(*this);
    }
}

void Node::DontDestroyOnLoad() {
    // The mark goes on the root, since a node lives and dies with the root above it.
    Root().surviveSceneLoad_ = true;
}

Vec3 Node::Position() const {
    return parent_ == nullptr ? localPosition : parent_->TransformPoint(localPosition);
}

void Node::SetPosition(Vec3 position) {
    localPosition = parent_ == nullptr ? position : parent_->InverseTransformPoint(position);
}

Quat Node::Rotation() const {
    return parent_ == nullptr ? localRotation : parent_->Rotation() * localRotation;
}

void Node::SetRotation(Quat rotation) {
    // Removes the parent's turn from the wanted one: 120 degrees under a parent at 90 about the
    // same axis leaves 30. Normalizing keeps rounding from building up.
    localRotation =
        parent_ == nullptr ? rotation : glm::normalize(glm::inverse(parent_->Rotation()) * rotation);
}

void Node::SetPositionAndRotation(Vec3 position, Quat rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

// Multiplies axis by axis and ignores rotation, so under a rotated parent with uneven scale it is
// an approximation.
Vec3 Node::LossyScale() const {
    return parent_ == nullptr ? localScale : parent_->LossyScale() * localScale;
}

Mat4 Node::LocalToWorld() const {
    return parent_ == nullptr ? LocalMatrix() : parent_->LocalToWorld() * LocalMatrix();
}

Mat4 Node::WorldToLocal() const {
    // Needs a non-zero scale on each axis up to the root; otherwise the matrix has no inverse.
    return glm::inverse(LocalToWorld());
}

Vec3 Node::TransformPoint(Vec3 localPoint) const {
    return Vec3(LocalToWorld() * Vec4(localPoint, 1.0f));
}

Vec3 Node::InverseTransformPoint(Vec3 worldPoint) const {
    return Vec3(WorldToLocal() * Vec4(worldPoint, 1.0f));
}

void Node::Translate(Vec3 delta, Space space) {
    // In Self space the delta is turned but not scaled, so its length is in world units.
    SetPosition(Position() + (space == Space::Self ? Rotation() * delta : delta));
}

void Node::Rotate(Vec3 eulerDegrees, Space space) {
    const Quat q = Euler(eulerDegrees);
    if (space == Space::Self) {
        // Multiplying on the right turns about the node's own axes; on the left, as below, about
        // the world's.
        localRotation = glm::normalize(localRotation * q);
    } else {
        SetRotation(glm::normalize(q * Rotation()));
    }
}

void Node::Rotate(Vec3 axis, float degrees, Space space) {
    const Quat q = AngleAxis(degrees, axis);
    if (space == Space::Self) {
        localRotation = glm::normalize(localRotation * q);
    } else {
        SetRotation(glm::normalize(q * Rotation()));
    }
}

void Node::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    const Quat q = AngleAxis(degrees, axis);
    // Position and rotation take the same turn, so the node keeps the same side towards the point.
    // From (2, 0, 0), 180 degrees about y around the origin leads to (-2, 0, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(glm::normalize(q * Rotation()));
}

void Node::LookAt(Vec3 target, Vec3 up) {
    const Vec3 direction = target - Position();
    // A target at the node's own position gives no direction, so the rotation stays as it is.
    if (glm::length(direction) > 1e-9f) {
        SetRotation(LookRotation(direction, up));
    }
}

Component* Node::ComponentAt(int index) const {
    if (index < 0 || index >= ComponentCount()) {
        return nullptr;
    }
    return components_[static_cast<size_t>(index)].get();
}

void Node::Attach(std::unique_ptr<Component> component) {
    // A destroyed node is freed at the end of the frame: a component left on it would outlive it.
    Expect(!destroyed_, [this] {
        return "AddComponent: the node \"" + name + "\" was destroyed; nothing can be attached to it";
    });
    Component& ref = *component;
    // The back pointer and the list entry come before the world calls, because Awake and OnEnable
    // can run inside them and may use GetNode or GetComponent.
    ref.node_ = this;
    components_.push_back(std::move(component));
    if (world_ != nullptr) {
        world_->Register(ref);
        world_->RefreshComponent(ref);
    }
}

}  // namespace wb
