#pragma once

#include <array>
#include <string_view>
#include <utility>

namespace wb {

/// The ten weapons; the value minus one is the weapon's row in the weapon table.
enum class WeaponType : int {
    None = 0,
    Laser = 1,
    BigRocket = 2,
    LaserShip1 = 3,
    Meteorite = 4,
    SmallRocket = 5,
    LaserShip2 = 6,
    ShipShield = 7,
    WarShip1 = 8,
    Bomb = 9,
    MachineDragon = 10,
};

/// The nine planets; the value is the index of the planet's surface node and of its row in the planet table.
enum class PlanetType : int {
    Earth = 0,
    Mercury = 1,
    Mars = 2,
    Saturn = 3,
    Uranus = 4,
    Neptune = 5,
    Pluto = 6,
    Jupiter = 7,
    Venus = 8,
};

/// How a web request ended.
enum class HttpRequestCallback : int {
    Success = 0,
    Error = 1,
};

/// The value names of an enumeration, for readers that take a value by name (the CSV reader).
/// Specialise it with `static constexpr std::array<std::pair<std::string_view, E>, N> values`.
template <class E>
struct EnumNames;

template <>
struct EnumNames<WeaponType> {
    static constexpr std::array<std::pair<std::string_view, WeaponType>, 11> values{{
        {"None", WeaponType::None},
        {"Laser", WeaponType::Laser},
        {"BigRocket", WeaponType::BigRocket},
        {"LaserShip1", WeaponType::LaserShip1},
        {"Meteorite", WeaponType::Meteorite},
        {"SmallRocket", WeaponType::SmallRocket},
        {"LaserShip2", WeaponType::LaserShip2},
        {"ShipShield", WeaponType::ShipShield},
        {"WarShip1", WeaponType::WarShip1},
        {"Bomb", WeaponType::Bomb},
        {"MachineDragon", WeaponType::MachineDragon},
    }};
};

template <>
struct EnumNames<PlanetType> {
    static constexpr std::array<std::pair<std::string_view, PlanetType>, 9> values{{
        {"Earth", PlanetType::Earth},
        {"Mercury", PlanetType::Mercury},
        {"Mars", PlanetType::Mars},
        {"Saturn", PlanetType::Saturn},
        {"Uranus", PlanetType::Uranus},
        {"Neptune", PlanetType::Neptune},
        {"Pluto", PlanetType::Pluto},
        {"Jupiter", PlanetType::Jupiter},
        {"Venus", PlanetType::Venus},
    }};
};

template <>
struct EnumNames<HttpRequestCallback> {
    static constexpr std::array<std::pair<std::string_view, HttpRequestCallback>, 2> values{{
        {"Success", HttpRequestCallback::Success},
        {"Error", HttpRequestCallback::Error},
    }};
};

}  // namespace wb
