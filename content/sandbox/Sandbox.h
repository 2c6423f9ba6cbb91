#pragma once

namespace wb {

class Engine;

/// Registers the developer sandbox scene ("Sandbox") and loads it: a planet with a painted skin under a
/// nebula sky, a camera that orbits on drag, click to carve, Space for the laser, R to reset.
void BuildSandbox(Engine& engine);

}  // namespace wb
