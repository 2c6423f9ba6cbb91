/*
 * Lets code run a button's click listeners without any pointer press.
 */
#include "engine/ui/Button.h"

namespace wb {

void Button::Click() {
    if (IsActiveAndEnabled() && settings.interactable) {
        onClick.Invoke();
    }
}

}  // namespace wb
