#include "engine/ui/Button.h"

namespace wb {

void Button::Click() {
    if (IsActiveAndEnabled() && interactable) {
        onClick.Invoke();
    }
}

}  // namespace wb
