/*
 * Caps a node's width by its parent's: with the defaults, a parent 800 wide gives min(1000, 760) =
 * 760.
 */
#include "content/ui/WidthFit.h"

#include "engine/scene/Node.h"
#include "engine/ui/UIRect.h"

namespace wb {

void WidthFit::Fit() {
    Node* parent = GetNode().Parent();
    auto* rect = GetNode().GetComponent<UIRect>();
    const auto* parentRect = parent != nullptr ? parent->GetComponent<UIRect>() : nullptr;
    // With a parent width of zero the defaults would give -40.
    if (rect == nullptr || parentRect == nullptr || parentRect->RectSize().x <= 0.0f) {
        return;
    }
    rect->SetWidth(glm::min(maxWidth, parentRect->RectSize().x - margin));
}

}  // namespace wb
