/*
 * Shows a notice with a single button, playing "Show" at each enable and "Hide" on the tap; it
 * reports nothing back to the code that opened it.
 */
#include "game/ui/PopupVideoNotAvaiable.h"

#include "engine/anim/Animator.h"
#include "game/ui/PopupButtons.h"

namespace wb {

void PopupVideoNotAvaiable::GetAllComponents() {
    BaseUI::GetAllComponents();
    m_animator = GetNode().GetComponent<Animator>();
    popup::BindButton(GetNode(), "bt_ok", [this] { OnClickOk(); });
}

void PopupVideoNotAvaiable::OnEnable() {
    BaseUI::OnEnable();
    popup::PlayState(m_animator, "Show");
}

void PopupVideoNotAvaiable::OnClickOk() {
    popup::PlayState(m_animator, "Hide");
}

}  // namespace wb
