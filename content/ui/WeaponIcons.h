#pragma once

#include <memory>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace wb::ui {

/// One icon per weapon table row (Laser, Big Rocket, Laser Ship, Meteorite, Small Rockets, Beam Ship,
/// Shield Ship, Warship, Electric Bomb, Twin Dragon): flat metal shapes with one glowing accent each,
/// outlined so that they read on the dark list.
std::vector<std::shared_ptr<Sprite>> WeaponIcons();

}  // namespace wb::ui
