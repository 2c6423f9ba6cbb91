#pragma once

#include <functional>
#include <string_view>

#include "engine/scene/Node.h"

namespace wb {

class Animator;
class Button;

/// What the popups share: buttons bound by node name and their own animator's states.
namespace popup {

/// The button of that name anywhere below `root`, with `action` on its click (empty when there is none).
ComponentRef<Button> BindButton(Node& root, std::string_view name, std::function<void()> action);
/// Plays `state` from its start on layer 0, when there is an animator.
void PlayState(const ComponentRef<Animator>& animator, std::string_view state);

}  // namespace popup
}  // namespace wb
