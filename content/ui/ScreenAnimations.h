#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimationClip.h"

namespace wb {

class Node;

/// The screens' "Show" and "Hide" states: 0.25 s that ease out, so a screen arrives quickly and settles.
namespace anim {

inline constexpr float kShowSeconds = 0.25f;
inline constexpr float kHideSeconds = 0.2f;

/// Keys along an ease-out (cubic) from `from` to `to` over `seconds`, starting at `start`.
void EaseOut(AnimationTrack& track, Vec3 from, Vec3 to, float seconds, float start = 0.0f);

/// A popup's states: the backdrop fades, the panel at `panelPath` grows from a little smaller; "Hide"
/// ends by calling `hiddenEvent` (DespawnSelf puts the popup back in its pool).
std::shared_ptr<AnimationClip> PopupShow(const std::string& panelPath);
std::shared_ptr<AnimationClip> PopupHide(const std::string& panelPath, const std::string& hiddenEvent);

/// A list panel that drops in from `lift` units above its place and fades; "Hide" rises, fades and ends
/// in DisableSelf.
std::shared_ptr<AnimationClip> PanelShow(Vec2 place, float lift);
std::shared_ptr<AnimationClip> PanelHide(Vec2 place, float lift);

/// Adds an animator with these states to `node`, running on real time so that it plays while paused.
void AddStates(Node& node, std::shared_ptr<AnimationClip> show, std::shared_ptr<AnimationClip> hide,
               bool showOnEnable);

}  // namespace anim
}  // namespace wb
