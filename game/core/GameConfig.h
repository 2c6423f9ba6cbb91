#pragma once

namespace wb {

/// The damage each weapon deals to the shield ship's shield when it strikes it.
struct GameConfig {
    static constexpr float Damage_Laser = 3.0f;
    static constexpr float Damage_Missile = 95.0f;
    static constexpr float Damage_SmallRocket = 25.0f;
    static constexpr float Damage_LaserDragon = 3.0f;
    static constexpr float Damage_LaserShip1 = 3.0f;
    static constexpr float Damage_LaserShip2 = 5.0f;
    static constexpr float Damage_Meteorite = 100.0f;
    static constexpr float Damage_Bomb = 70.0f;
    static constexpr float Damame_Bulletwarship = 20.0f;
};

}  // namespace wb
