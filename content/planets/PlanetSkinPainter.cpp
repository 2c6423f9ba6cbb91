#include "content/planets/PlanetSkinPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <thread>

#include "content/planets/PlanetSkinNoise.h"
#include "engine/core/Assert.h"

namespace wb::planets {

namespace {

using noise::Fbm;
using noise::FbmAligned;
using noise::Gradient;
using noise::Hash;
using noise::Unit;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kDeg = kPi / 180.0f;

/// Where a texel lies on its planet: its direction in the model frame, and latitude and longitude about
/// the planet's north (radians; longitude 0 along `east0`).
struct Place {
    Vec3 q;
    float lat;
    float lon;
};

/// The planet's axes in its surface's model frame.
struct Frame {
    Vec3 north;
    Vec3 east0;
    Vec3 east90;
    Place At(Vec3 q) const {
        const float lat = std::asin(std::clamp(glm::dot(q, north), -1.0f, 1.0f));
        const float lon = std::atan2(glm::dot(q, east90), glm::dot(q, east0));
        return {q, lat, lon};
    }
};

// Longitude of the face the gameplay camera sees first (its rig turned -30 degrees): features meant to
// be seen at a glance sit there.
constexpr float kFrontLon = 60.0f * kDeg;

Frame FrameOf(PlanetType planet) {
    const Vec3 n = PlanetNorth(planet);
    const Vec3 e0 = glm::normalize(glm::cross(Vec3(0, 1, 0), n));
    return {n, e0, glm::cross(n, e0)};
}

/// The difference of two longitudes, in (-pi, pi].
float LonDelta(float a, float b) {
    float d = a - b;
    while (d > kPi) {
        d -= 2.0f * kPi;
    }
    while (d <= -kPi) {
        d += 2.0f * kPi;
    }
    return d;
}

/// Elliptic distance from a spot at (lat0, lon0) with half sizes in degrees: 1 on its edge.
float SpotDistance(const Place& p, float lat0Deg, float lon0, float halfLonDeg, float halfLatDeg) {
    const float dLon = LonDelta(p.lon, lon0) * std::cos(lat0Deg * kDeg) / (halfLonDeg * kDeg);
    const float dLat = (p.lat - lat0Deg * kDeg) / (halfLatDeg * kDeg);
    return std::sqrt(dLon * dLon + dLat * dLat);
}

Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// ---- craters ---------------------------------------------------------------------------------------

/// A crater's look at chord distance `d` from its centre (radius r): a darker floor, a bright rim and a
/// light ejecta blanket; 1 far away. `young` craters are brighter inside.
float CraterShade(float d, float r, float depth, bool young) {
    const float t = d / r;
    if (t > 1.7f) {
        return 1.0f;
    }
    const float floorShade = young ? 1.0f + 0.25f * depth : 1.0f - 0.35f * depth;
    const float wall = glm::smoothstep(0.55f, 0.92f, t);
    const float rim = std::exp(-((t - 0.98f) * (t - 0.98f)) / 0.012f);
    const float ejecta = (1.0f - glm::smoothstep(1.0f, 1.7f, t)) * glm::smoothstep(0.95f, 1.05f, t);
    return std::lerp(floorShade, 1.0f - 0.15f * depth, wall) + 0.35f * depth * rim + 0.08f * depth * ejecta;
}

/// A field of craters: one candidate per lattice cell at `frequency`, kept with chance `density`.
float CraterField(Vec3 q, float frequency, float density, uint32_t seed, float depth) {
    const Vec3 p = q * frequency;
    const int cx = static_cast<int>(std::floor(p.x));
    const int cy = static_cast<int>(std::floor(p.y));
    const int cz = static_cast<int>(std::floor(p.z));
    float shade = 1.0f;
    for (int dz = -1; dz <= 1; ++dz) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const uint32_t h = Hash(cx + dx, cy + dy, cz + dz, seed);
                if (Unit(h) > density) {
                    continue;
                }
                const Vec3 jitter(Unit(h * 747796405U + 1U), Unit(h * 2891336453U + 7U),
                                  Unit(h ^ 0x9e3779b9U));
                const Vec3 cell = Vec3(static_cast<float>(cx + dx), static_cast<float>(cy + dy),
                                       static_cast<float>(cz + dz)) +
                                  jitter;
                const float len = glm::length(cell);
                if (len < 1e-4f) {
                    continue;
                }
                const Vec3 centre = cell / len;
                // Many small craters, few big ones.
                const float size = Unit(Hash(cx + dx, cy + dy, cz + dz, seed + 17U));
                const float r = (0.12f + 0.33f * size * size) / frequency;
                const float d = glm::length(q - centre);
                if (d < 1.7f * r) {
                    shade *= CraterShade(d, r, depth, false);
                }
            }
        }
    }
    return shade;
}

/// Big craters with bright rays, listed: their rays reach several radii out.
struct RayedCrater {
    Vec3 centre;
    float radius;
};

std::vector<RayedCrater> RayedCraters(uint32_t seed, int count, float rMin, float rMax) {
    std::vector<RayedCrater> craters;
    for (int i = 0; i < count; ++i) {
        const float z = Unit(Hash(i, 1, 0, seed)) * 1.7f - 0.85f;
        float lon = Unit(Hash(i, 2, 0, seed)) * 2.0f * kPi;
        if (i < 2) {
            lon = kFrontLon + (i == 0 ? -0.5f : 0.6f);  // two young craters face the camera
        }
        const float c = std::sqrt(1.0f - z * z);
        craters.push_back({Vec3(c * std::cos(lon), c * std::sin(lon), z),
                           rMin + (rMax - rMin) * Unit(Hash(i, 3, 0, seed))});
    }
    return craters;
}

/// Brightening from the rays and bright floors of the rayed craters.
float Rays(Vec3 q, const std::vector<RayedCrater>& craters, uint32_t seed, float& craterShade) {
    float bright = 0.0f;
    for (size_t i = 0; i < craters.size(); ++i) {
        const RayedCrater& c = craters[i];
        const float d = glm::length(q - c.centre);
        if (d > 6.0f * c.radius) {
            continue;
        }
        if (d < 1.7f * c.radius) {
            craterShade *= CraterShade(d, c.radius, 0.8f, true);
        }
        const Vec3 t1 = glm::normalize(glm::cross(c.centre, Vec3(0.3f, 0.5f, 0.8f)));
        const Vec3 t2 = glm::cross(c.centre, t1);
        const float angle = std::atan2(glm::dot(q, t2), glm::dot(q, t1));
        // Thin streaks: noise around the circle, sharpened, thinning out with distance.
        const float around = Gradient(std::cos(angle) * 9.0f, std::sin(angle) * 9.0f,
                                      static_cast<float>(i) * 3.1f + d / c.radius * 0.25f, seed);
        const float streak = glm::smoothstep(0.1f, 0.45f, around);
        const float reach = 1.0f - glm::smoothstep(1.2f, 6.0f, d / c.radius);
        bright += streak * reach * glm::smoothstep(0.9f, 1.3f, d / c.radius) * 0.35f;
    }
    return bright;
}

// ---- the planets -----------------------------------------------------------------------------------

Vec3 Earth(const Place& p) {
    const Vec3 q = p.q;
    const Vec3 warp(Fbm(q * 1.8f + Vec3(3.1f), 3, 11), Fbm(q * 1.8f + Vec3(7.7f), 3, 12),
                    Fbm(q * 1.8f + Vec3(1.3f), 3, 13));
    const Vec3 w = q * 1.25f + warp * 0.45f;
    const float height = Fbm(w, 8, 14) + 0.08f * Gradient(q * 0.9f, 15);
    constexpr float kSea = 0.07f;
    const float latDeg = std::abs(p.lat) / kDeg;
    Vec3 c;
    if (height < kSea) {
        const float depth = kSea - height;
        const Vec3 deep(0.02f, 0.10f, 0.34f);
        const Vec3 open(0.04f, 0.22f, 0.56f);
        const Vec3 shelf(0.16f, 0.52f, 0.72f);
        c = Mix(open, deep, glm::smoothstep(0.05f, 0.35f, depth));
        c = Mix(c, shelf, 1.0f - glm::smoothstep(0.0f, 0.045f, depth));
    } else {
        const float e = height - kSea;
        const float humid = Fbm(q * 2.6f + Vec3(5.0f), 4, 16);
        const float dryBelt =
            glm::smoothstep(8.0f, 20.0f, latDeg) * (1.0f - glm::smoothstep(32.0f, 42.0f, latDeg));
        const float dry = glm::smoothstep(0.12f, 0.3f, dryBelt * 0.5f - humid);
        const Vec3 forest(0.10f, 0.33f, 0.10f);
        const Vec3 grass(0.26f, 0.50f, 0.16f);
        const Vec3 desert(0.80f, 0.68f, 0.44f);
        const Vec3 tundra(0.48f, 0.48f, 0.38f);
        const Vec3 rock(0.46f, 0.40f, 0.32f);
        c = Mix(forest, grass, glm::smoothstep(-0.2f, 0.25f, humid + 0.15f));
        c = Mix(c, desert, dry);
        c = Mix(c, tundra, glm::smoothstep(52.0f, 64.0f, latDeg));
        c = Mix(c, rock, glm::smoothstep(0.22f, 0.34f, e));
        c = Mix(c, Vec3(0.92f, 0.93f, 0.95f), glm::smoothstep(0.44f, 0.5f, e + 0.04f * latDeg / 30.0f));
        c *= 0.9f + 0.2f * (0.5f + Fbm(q * 48.0f, 3, 17));
    }
    // Ice caps, ragged at their edges.
    // Large enough to read from the gameplay camera, which sees the planet almost from its equator.
    const float iceEdge = 51.0f + 6.0f * Fbm(q * 5.0f, 4, 18);
    c = Mix(c, Vec3(0.93f, 0.96f, 1.0f), glm::smoothstep(iceEdge - 1.0f, iceEdge + 1.0f, latDeg));
    // Soft clouds: swirled, thicker in the storm belts, never hiding the land's shapes.
    const Vec3 cw = q * 2.2f + Vec3(Fbm(q * 3.0f, 3, 19), Fbm(q * 3.0f + Vec3(4.0f), 3, 20), 0.0f) * 0.6f;
    const float belt = 0.55f + 0.45f * std::cos(p.lat * 6.0f);
    const float cloud = Fbm(cw, 6, 21) + 0.12f * belt - 0.06f;
    const float cover = glm::smoothstep(0.05f, 0.42f, cloud) * 0.82f;
    return Mix(c, Vec3(0.97f, 0.98f, 1.0f), cover);
}

Vec3 Mercury(const Place& p, const std::vector<RayedCrater>& rayed) {
    const Vec3 q = p.q;
    float shade = 0.52f + 0.18f * Fbm(q * 3.0f, 6, 31);
    // Darker, smoother maria.
    const float mare = glm::smoothstep(0.05f, 0.22f, Fbm(q * 1.3f + Vec3(2.0f), 4, 32));
    shade *= 1.0f - 0.28f * mare;
    float craters = CraterField(q, 5.0f, 0.35f, 33, 0.9f);
    craters *= CraterField(q, 11.0f, 0.45f, 34, 0.8f);
    craters *= CraterField(q, 23.0f, 0.55f, 35, 0.7f - 0.3f * mare);
    craters *= CraterField(q, 47.0f, 0.6f, 36, 0.6f - 0.3f * mare);
    const float rays = Rays(q, rayed, 37, craters);
    shade = shade * craters + rays;
    shade *= 0.93f + 0.14f * (0.5f + Fbm(q * 90.0f, 2, 38));
    return Vec3(shade * 1.02f, shade * 0.99f, shade * 0.95f);
}

Vec3 Mars(const Place& p) {
    const Vec3 q = p.q;
    const float latDeg = p.lat / kDeg;
    const float albedo = Fbm(q * 2.4f, 7, 41);
    Vec3 c = Mix(Vec3(0.56f, 0.26f, 0.14f), Vec3(0.86f, 0.50f, 0.30f), 0.5f + albedo * 1.3f);
    // Dark plains, mostly south of the equator.
    const float plains = Fbm(q * 1.2f + Vec3(6.0f), 5, 42) - 0.08f * std::sin(p.lat);
    c = Mix(c, Vec3(0.36f, 0.20f, 0.14f), glm::smoothstep(0.06f, 0.24f, plains) * 0.85f);
    // A long canyon below the equator.
    const float canyonLat = -8.0f + 2.5f * Fbm(q * 6.0f, 3, 43);
    const float along = LonDelta(p.lon, kFrontLon + 0.4f);
    const float width = 1.4f * (1.0f - glm::smoothstep(0.1f, 0.45f, std::abs(along))) + 0.3f;
    const float canyon = (1.0f - glm::smoothstep(0.3f * width, width, std::abs(latDeg - canyonLat))) *
                         (1.0f - glm::smoothstep(0.3f, 0.45f, std::abs(along)));
    c = Mix(c, Vec3(0.32f, 0.16f, 0.11f), canyon * 0.7f);
    float craters = CraterField(q, 9.0f, 0.3f, 44, 0.35f);
    craters *= CraterField(q, 21.0f, 0.2f, 45, 0.25f);
    c *= craters;
    c *= 0.9f + 0.2f * (0.5f + Fbm(q * 60.0f, 3, 46));
    // Polar caps: a large white one in the north, a small one in the south.
    const float ragged = 3.0f * Fbm(q * 7.0f, 4, 47);
    c = Mix(c, Vec3(0.96f, 0.94f, 0.92f), glm::smoothstep(52.0f, 54.0f, latDeg + ragged));
    c = Mix(c, Vec3(0.92f, 0.9f, 0.88f), glm::smoothstep(-62.0f, -64.0f, latDeg + ragged));
    return c;
}

struct Band {
    float fromDeg;  // northern edge of the band
    Vec3 colour;
};

/// Colour of a banded planet at latitude `latDeg`, blending over `blendDeg` at each edge.
Vec3 Bands(const std::vector<Band>& bands, float latDeg, float blendDeg) {
    Vec3 c = bands.front().colour;
    for (size_t i = 1; i < bands.size(); ++i) {
        c = Mix(c, bands[i].colour,
                glm::smoothstep(bands[i].fromDeg + blendDeg, bands[i].fromDeg - blendDeg, latDeg));
    }
    return c;
}

Vec3 Jupiter(const Place& p) {
    static const std::vector<Band> kBands{
        {90.0f, {0.58f, 0.55f, 0.52f}},  {58.0f, {0.78f, 0.72f, 0.62f}},  {44.0f, {0.62f, 0.48f, 0.37f}},
        {36.0f, {0.92f, 0.88f, 0.78f}},  {26.0f, {0.66f, 0.45f, 0.31f}},  {18.0f, {0.55f, 0.35f, 0.24f}},
        {10.0f, {0.96f, 0.90f, 0.76f}},  {2.0f, {0.90f, 0.78f, 0.60f}},   {-6.0f, {0.95f, 0.89f, 0.75f}},
        {-9.0f, {0.62f, 0.40f, 0.27f}},  {-19.0f, {0.72f, 0.52f, 0.37f}}, {-26.0f, {0.93f, 0.88f, 0.78f}},
        {-33.0f, {0.70f, 0.55f, 0.42f}}, {-43.0f, {0.84f, 0.77f, 0.66f}}, {-58.0f, {0.58f, 0.55f, 0.52f}},
    };
    const Vec3 q = p.q;
    // Turbulence: eddies drawn out along the bands, strongest at the bands' edges.
    const float eddy = FbmAligned(Vec3(q.x * 5.0f, q.y * 5.0f, q.z * 16.0f), 6, 51);
    const float fine = FbmAligned(Vec3(q.x * 18.0f, q.y * 18.0f, q.z * 50.0f), 3, 52);
    float latDeg = p.lat / kDeg + 3.2f * eddy + 0.8f * fine;

    // The great storm pulls the bands around it.
    // A little north of the real storm's 22 degrees south, so that it faces the camera.
    constexpr float kSpotLat = -18.0f;
    const float spot = SpotDistance(p, kSpotLat, kFrontLon, 13.0f, 8.0f);
    const float pull = std::exp(-spot * spot * 0.35f);
    latDeg = std::lerp(latDeg, kSpotLat + (latDeg - kSpotLat) * 0.6f, pull);
    Vec3 c = Bands(kBands, latDeg, 1.6f);
    c *= 0.92f + 0.16f * (0.5f + fine);

    if (spot < 1.5f) {
        // Concentric swirls inside the storm, a pale collar round it.
        const float angle = std::atan2(p.lat - kSpotLat * kDeg, LonDelta(p.lon, kFrontLon));
        const float swirl = 0.5f + 0.5f * std::sin(spot * 14.0f + angle * 2.0f + 3.0f * fine);
        const Vec3 red = Mix(Vec3(0.78f, 0.30f, 0.16f), Vec3(0.90f, 0.50f, 0.30f), swirl * 0.6f);
        const Vec3 core = Mix(red, Vec3(0.70f, 0.26f, 0.14f), 1.0f - glm::smoothstep(0.0f, 0.5f, spot));
        c = Mix(c, Vec3(0.95f, 0.90f, 0.82f), glm::smoothstep(1.45f, 1.1f, spot) * 0.6f);
        c = Mix(c, core, glm::smoothstep(1.05f, 0.9f, spot));
    }
    // A string of small white ovals in the south, a few in the north.
    for (int i = 0; i < 7; ++i) {
        const float lon = kFrontLon - 1.3f + static_cast<float>(i) * 0.42f;
        const float d = SpotDistance(p, -36.0f + (i % 2) * 1.5f, lon, 3.6f, 2.4f);
        c = Mix(c, Vec3(0.98f, 0.96f, 0.92f), glm::smoothstep(1.0f, 0.7f, d));
    }
    for (int i = 0; i < 4; ++i) {
        const float lon = kFrontLon - 1.2f - static_cast<float>(i) * 0.9f;
        c = Mix(c, Vec3(0.97f, 0.95f, 0.9f),
                glm::smoothstep(1.0f, 0.7f, SpotDistance(p, 40.5f, lon, 2.8f, 1.9f)));
    }
    return c;
}

Vec3 Saturn(const Place& p) {
    const Vec3 q = p.q;
    const float eddy = FbmAligned(Vec3(q.x * 4.0f, q.y * 4.0f, q.z * 14.0f), 5, 61);
    const float latDeg = p.lat / kDeg + 1.6f * eddy;
    const float a = std::abs(latDeg);
    const float bands = 0.5f + 0.25f * std::sin(latDeg * 0.42f + 1.0f) + 0.25f * std::sin(latDeg * 0.19f);
    Vec3 c = Mix(Vec3(0.76f, 0.64f, 0.44f), Vec3(0.96f, 0.88f, 0.66f), bands);
    c = Mix(c, Vec3(0.98f, 0.92f, 0.74f), 1.0f - glm::smoothstep(6.0f, 14.0f, a));
    c = Mix(c, Vec3(0.66f, 0.62f, 0.55f), glm::smoothstep(58.0f, 72.0f, a));
    c *= 0.95f + 0.1f * (0.5f + FbmAligned(Vec3(q.x * 20.0f, q.y * 20.0f, q.z * 60.0f), 2, 62));
    return c;
}

Vec3 Uranus(const Place& p) {
    const Vec3 q = p.q;
    const float latDeg = p.lat / kDeg + 1.0f * FbmAligned(Vec3(q.x * 3.0f, q.y * 3.0f, q.z * 9.0f), 3, 71);
    Vec3 c(0.64f, 0.86f, 0.89f);
    c *= 0.985f + 0.03f * std::sin(latDeg * 0.35f);
    c = Mix(c, Vec3(0.78f, 0.93f, 0.94f), glm::smoothstep(40.0f, 75.0f, latDeg) * 0.7f);
    c = Mix(c, Vec3(0.56f, 0.78f, 0.84f), glm::smoothstep(-30.0f, -70.0f, latDeg) * 0.4f);
    // Two faint bright clouds.
    c = Mix(c, Vec3(0.85f, 0.96f, 0.97f),
            glm::smoothstep(1.0f, 0.3f, SpotDistance(p, 28.0f, kFrontLon + 0.5f, 4.0f, 1.6f)));
    c = Mix(c, Vec3(0.82f, 0.95f, 0.96f),
            glm::smoothstep(1.0f, 0.3f, SpotDistance(p, -34.0f, kFrontLon - 1.0f, 3.0f, 1.2f)));
    return c;
}

Vec3 Neptune(const Place& p) {
    const Vec3 q = p.q;
    const float latDeg = p.lat / kDeg;
    Vec3 c = Mix(
        Vec3(0.14f, 0.28f, 0.76f), Vec3(0.20f, 0.38f, 0.86f),
        0.5f + 0.5f * std::sin(latDeg * 0.3f + 2.0f * FbmAligned(Vec3(q.x * 3, q.y * 3, q.z * 10), 3, 81)));
    c = Mix(c, Vec3(0.10f, 0.20f, 0.58f), glm::smoothstep(50.0f, 80.0f, std::abs(latDeg)));
    // The dark spot, with its white companion cloud along its southern edge.
    const float dark = SpotDistance(p, -16.0f, kFrontLon, 11.0f, 6.5f);
    c = Mix(c, Vec3(0.05f, 0.10f, 0.36f), glm::smoothstep(1.0f, 0.55f, dark));
    c = Mix(c, Vec3(0.10f, 0.20f, 0.60f),
            glm::smoothstep(1.35f, 1.0f, dark) * glm::smoothstep(0.8f, 1.05f, dark) * 0.6f);
    const float companion = SpotDistance(p, -23.5f, kFrontLon + 0.12f, 9.0f, 2.0f);
    c = Mix(c, Vec3(0.92f, 0.96f, 1.0f),
            glm::smoothstep(1.0f, 0.35f, companion + 0.3f * Fbm(q * 40.0f, 2, 82)));
    // Streaky high clouds, long along the latitudes.
    const float streaks = FbmAligned(Vec3(q.x * 2.5f, q.y * 2.5f, q.z * 38.0f), 5, 83);
    const float zones = glm::smoothstep(0.0f, 0.3f, Fbm(q * 1.6f, 3, 84) + 0.15f) *
                        (glm::smoothstep(18.0f, 26.0f, std::abs(latDeg)) *
                             (1.0f - glm::smoothstep(50.0f, 60.0f, std::abs(latDeg))) +
                         0.6f * std::exp(-std::pow((latDeg - 68.0f) / 5.0f, 2.0f)));
    c = Mix(c, Vec3(0.86f, 0.93f, 1.0f), glm::smoothstep(0.28f, 0.55f, streaks) * zones * 0.9f);
    return c;
}

Vec3 Pluto(const Place& p) {
    const Vec3 q = p.q;
    const float latDeg = p.lat / kDeg;
    const float ground = Fbm(q * 2.2f, 7, 91);
    Vec3 c = Mix(Vec3(0.50f, 0.42f, 0.36f), Vec3(0.80f, 0.68f, 0.54f), 0.5f + ground * 1.4f);
    // Dark patches strung along the equator.
    const float patches =
        Fbm(q * 1.7f + Vec3(3.0f), 5, 92) + 0.35f * std::exp(-latDeg * latDeg / 300.0f) - 0.22f;
    c = Mix(c, Vec3(0.26f, 0.15f, 0.11f),
            glm::smoothstep(0.0f, 0.12f, patches) * (1.0f - glm::smoothstep(18.0f, 28.0f, std::abs(latDeg))));
    // The bright heart: an implicit heart curve, point to the south, its edge roughened.
    const float scale = 27.0f;
    const float x =
        LonDelta(p.lon, kFrontLon) / kDeg * std::cos(14.0f * kDeg) / scale + 0.035f * Fbm(q * 9.0f, 3, 93);
    const float y = (latDeg - 14.0f) / scale * 1.1f + 0.15f + 0.035f * Fbm(q * 9.0f + Vec3(5.0f), 3, 94);
    const float r = x * x + y * y - 1.0f;
    const float heart = r * r * r - x * x * y * y * y;
    const float inside = glm::smoothstep(0.02f, -0.06f, heart);
    // Its western lobe is the smooth bright plain, the eastern one a little darker.
    const Vec3 plain =
        Mix(Vec3(0.96f, 0.93f, 0.86f), Vec3(0.86f, 0.80f, 0.72f), glm::smoothstep(-0.2f, 0.3f, x));
    c = Mix(c, plain * (0.96f + 0.08f * (0.5f + Fbm(q * 30.0f, 2, 95))), inside);
    float craters = CraterField(q, 14.0f, 0.25f, 96, 0.25f * (1.0f - inside));
    c *= craters;
    c *= 0.92f + 0.16f * (0.5f + Fbm(q * 70.0f, 2, 97));
    return c;
}

Vec3 Venus(const Place& p) {
    const Vec3 q = p.q;
    const float latDeg = p.lat / kDeg;
    const Vec3 w = q * 2.0f + Vec3(Fbm(q * 2.5f, 4, 101), Fbm(q * 2.5f + Vec3(3.0f), 4, 102),
                                   Fbm(q * 2.5f + Vec3(6.0f), 4, 103)) *
                                  0.5f;
    const float swirl = Fbm(w, 5, 104);
    // V-shaped bands: lines of one phase run back toward the poles as they go west, on both sides of
    // the equator alike; two Vs round the planet.
    const float lon = LonDelta(p.lon, kFrontLon);
    const float tri = std::abs(std::fmod(lon / kPi + 3.0f, 1.0f) * 2.0f - 1.0f);
    const float phase = std::abs(latDeg) * 0.12f + 4.0f * tri + 0.6f * swirl;
    const float bands = 0.5f + 0.5f * std::sin(phase * 2.4f);
    Vec3 c = Mix(Vec3(0.78f, 0.62f, 0.38f), Vec3(0.98f, 0.94f, 0.78f), 0.25f + 0.75f * bands);
    c *= 0.94f + 0.12f * (0.5f + swirl);
    // Polar collars and a bright swirl at each pole.
    c = Mix(c, Vec3(0.86f, 0.76f, 0.55f), glm::smoothstep(55.0f, 68.0f, std::abs(latDeg)) * 0.6f);
    c = Mix(c, Vec3(1.0f, 0.97f, 0.85f), glm::smoothstep(74.0f, 86.0f, std::abs(latDeg)) * 0.8f);
    c *= 0.95f + 0.1f * (0.5f + Fbm(q * 40.0f, 2, 105));
    return c;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

/// Runs `rows(y0, y1)` over [0, height) on a few threads, joined before it returns.
void ParallelRows(int height, const std::function<void(int, int)>& rows) {
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    const int per = (height + threads - 1) / threads;
    std::vector<std::jthread> pool;
    for (int t = 1; t < threads; ++t) {
        const int y0 = t * per;
        const int y1 = std::min(height, y0 + per);
        if (y0 < y1) {
            pool.emplace_back(rows, y0, y1);
        }
    }
    rows(0, std::min(height, per));
}

// The mean colour of each planet, by planet index: the stand-ins.
constexpr std::array<std::array<float, 3>, 9> kMeanColour{{
    {0.16f, 0.36f, 0.62f},  // Earth
    {0.50f, 0.49f, 0.47f},  // Mercury
    {0.70f, 0.38f, 0.22f},  // Mars
    {0.88f, 0.79f, 0.58f},  // Saturn
    {0.66f, 0.87f, 0.90f},  // Uranus
    {0.17f, 0.32f, 0.80f},  // Neptune
    {0.68f, 0.57f, 0.46f},  // Pluto
    {0.82f, 0.70f, 0.56f},  // Jupiter
    {0.92f, 0.84f, 0.64f},  // Venus
}};

}  // namespace

Vec3 PlanetNorth(PlanetType planet) {
    // Toward the gameplay camera, whose rig turns -30 degrees about the up axis (model +z).
    const Vec3 toCamera = glm::normalize(Vec3(std::cos(kFrontLon), std::sin(kFrontLon), 0.0f));
    const float lean = (planet == PlanetType::Saturn ? 20.0f : 14.0f) * kDeg;
    return glm::normalize(Vec3(0, 0, 1) * std::cos(lean) + toCamera * std::sin(lean));
}

std::vector<uint8_t> PaintSkin(PlanetType planet, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    const Frame frame = FrameOf(planet);
    const std::vector<RayedCrater> rayed = RayedCraters(39, 14, 0.035f, 0.09f);
    ParallelRows(height, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            // The paint package's UV sphere: row y at latitude (y + 0.5) / height about model +y.
            const float texLat = kPi * ((static_cast<float>(y) + 0.5f) / static_cast<float>(height) - 0.5f);
            const float a = std::cos(texLat);
            const float b = std::sin(texLat);
            for (int x = 0; x < width; ++x) {
                const float texLon = 2.0f * kPi * (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
                const Place place = frame.At(Vec3(a * std::cos(texLon), b, a * std::sin(texLon)));
                Vec3 c;
                switch (planet) {
                    case PlanetType::Earth:
                        c = Earth(place);
                        break;
                    case PlanetType::Mercury:
                        c = Mercury(place, rayed);
                        break;
                    case PlanetType::Mars:
                        c = Mars(place);
                        break;
                    case PlanetType::Saturn:
                        c = Saturn(place);
                        break;
                    case PlanetType::Uranus:
                        c = Uranus(place);
                        break;
                    case PlanetType::Neptune:
                        c = Neptune(place);
                        break;
                    case PlanetType::Pluto:
                        c = Pluto(place);
                        break;
                    case PlanetType::Jupiter:
                        c = Jupiter(place);
                        break;
                    case PlanetType::Venus:
                        c = Venus(place);
                        break;
                }
                uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                out[0] = Byte(c.x);
                out[1] = Byte(c.y);
                out[2] = Byte(c.z);
                out[3] = 255;
            }
        }
    });
    return pixels;
}

std::vector<uint8_t> PaintRing(int width, int height) {
    // Radii in skin radii: the dim inner ring, the broad bright ring, the wide gap, the outer ring with
    // its thin gap near the edge.
    struct Zone {
        float from;
        Vec3 colour;
        float alpha;
    };
    static const std::array<Zone, 8> kZones{{
        {kRingInner, {0.42f, 0.38f, 0.32f}, 1.0f},
        {1.46f, {0.86f, 0.78f, 0.60f}, 1.0f},
        {1.58f, {0.95f, 0.88f, 0.70f}, 1.0f},
        {1.84f, {0.0f, 0.0f, 0.0f}, 0.0f},
        {1.90f, {0.80f, 0.73f, 0.58f}, 1.0f},
        {1.985f, {0.0f, 0.0f, 0.0f}, 0.0f},
        {1.995f, {0.76f, 0.70f, 0.56f}, 1.0f},
        {kRingOuter, {0.0f, 0.0f, 0.0f}, 0.0f},
    }};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int x = 0; x < width; ++x) {
        const float r = kRingInner + (kRingOuter - kRingInner) * (static_cast<float>(x) + 0.5f) /
                                         static_cast<float>(width);
        size_t zone = 0;
        while (zone + 1 < kZones.size() && r >= kZones[zone + 1].from) {
            ++zone;
        }
        // Fine ringlets: brightness by radius alone.
        const float ringlets = 0.8f + 0.2f * (0.5f + 0.5f * Gradient(r * 160.0f, 0.5f, 0.5f, 111)) +
                               0.1f * Gradient(r * 37.0f, 1.5f, 0.5f, 112);
        const Vec3 c = kZones[zone].colour * ringlets;
        for (int y = 0; y < height; ++y) {
            uint8_t* out = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = Byte(c.x);
            out[1] = Byte(c.y);
            out[2] = Byte(c.z);
            out[3] = Byte(kZones[zone].alpha);
        }
    }
    return pixels;
}

std::vector<uint8_t> StandInSkin(PlanetType planet, int width, int height) {
    const auto& mean = kMeanColour[static_cast<size_t>(planet)];
    const uint8_t texel[4] = {Byte(mean[0]), Byte(mean[1]), Byte(mean[2]), 255};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        std::memcpy(&pixels[i], texel, 4);
    }
    return pixels;
}

std::vector<uint8_t> ShrinkSkin(std::span<const uint8_t> rgba, int width, int height, int factor) {
    Expect(factor > 0 && width % factor == 0 && height % factor == 0 &&
               rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
           "ShrinkSkin: the size must be a multiple of the factor and match the texels");
    const int w = width / factor;
    const int h = height / factor;
    const auto area = static_cast<uint32_t>(factor * factor);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* block = rgba.data() + static_cast<size_t>(y) * factor * rowBytes;
        uint8_t* to = out.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x, block += static_cast<size_t>(factor) * 4, to += 4) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const uint8_t* texel = block + static_cast<size_t>(dy) * rowBytes;
                for (int dx = 0; dx < factor; ++dx, texel += 4) {
                    sum[0] += texel[0];
                    sum[1] += texel[1];
                    sum[2] += texel[2];
                    sum[3] += texel[3];
                }
            }
            for (int k = 0; k < 4; ++k) {
                to[k] = static_cast<uint8_t>((sum[k] + area / 2) / area);
            }
        }
    }
    return out;
}

std::vector<uint8_t> GrowSkin(std::span<const uint8_t> rgba, int width, int height, int factor) {
    Expect(factor > 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4,
           "GrowSkin: the size must match the texels");
    const int w = width * factor;
    std::vector<uint8_t> out(static_cast<size_t>(w) * static_cast<size_t>(height * factor) * 4);
    for (int y = 0; y < height * factor; ++y) {
        const uint8_t* from = rgba.data() + static_cast<size_t>(y / factor) * width * 4;
        uint8_t* to = out.data() + static_cast<size_t>(y) * w * 4;
        for (int x = 0; x < w; ++x) {
            std::memcpy(to + static_cast<size_t>(x) * 4, from + static_cast<size_t>(x / factor) * 4, 4);
        }
    }
    return out;
}

}  // namespace wb::planets
