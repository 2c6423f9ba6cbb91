/*
 * Looks widgets up by name and skips whatever is absent, so a popup whose template lacks a button
 * or an animator still works without it.
 */
#include "game/ui/PopupButtons.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "game/util/TransformUltil.h"

namespace wb::popup {

ComponentRef<Button> BindButton(Node& root, std::string_view name, std::function<void()> action) {
    Node* node = TransformUltil::FindTransformRecursive(&root, name);
    Button* button = node == nullptr ? nullptr : node->GetComponent<Button>();
    if (button != nullptr) {
        // This adds to the click's listeners, beside the default one that BaseUI::Start attaches.
        button->onClick.AddListener(std::move(action));
    }
    return ComponentRef<Button>(button);
}

void PlayState(const ComponentRef<Animator>& animator, std::string_view state) {
    if (Animator* a = animator.Get()) {
        a->Play(state, 0, 0.0f);
    }
}

}  // namespace wb::popup
