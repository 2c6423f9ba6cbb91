#pragma once

#include <string_view>

namespace wb {

class Engine;
class Node;

/// The scene a run opens first; it shows the loading screen and opens "Home".
inline constexpr std::string_view kLoadingSceneName = "Loading";

/// Registers the game's scenes and resources with the engine. Nothing is loaded yet.
void RegisterGame(Engine& engine);
/// Registers the game and opens its first scene.
void BuildGame(Engine& engine);

/// The title and a bar under `parent`, as the loading screen and the home scene's first-loading panel
/// show them; returns the node of the bar's fill.
Node& AddLoadingPanel(Node& parent);

}  // namespace wb
