/*
 * Paints a sky material into an array of colours on the CPU. PaintSky gathers the material's
 * properties into one SkyValues, evaluates the gas for each direction of a half-size grid, blends
 * that grid up to full size, adds three layers of stars and clamps at the end. The gas yields two
 * things, a colour and how far stars show through it; AddStars scales by the second, so it has to
 * run after both arrays are filled. All variation comes from hashing integer cells, so the same
 * material and size give the same picture.
 */
#include "content/planets/SkyPicture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace wb::planets {
namespace {

// What follows mirrors the sky's fragment shader line for line (engine/render/gl/Shaders.cpp): change
// one, change the other.

float SkyHash(int x, int y, int z) {
    // The offset lifts lattice coordinates from -65536 up to zero or more; the products are then
    // unsigned, where overflow wraps instead of being undefined.
    const auto ux = static_cast<uint32_t>(x + 65536);
    const auto uy = static_cast<uint32_t>(y + 65536);
    const auto uz = static_cast<uint32_t>(z + 65536);
    uint32_t h = (ux * 73856093U) ^ (uy * 19349663U) ^ (uz * 83492791U);
    h ^= h >> 13U;
    h *= 0x5bd1e995U;
    h ^= h >> 15U;
    // The low 24 bits fit a float exactly, so the result runs from 0 to 1 with both ends possible.
    return static_cast<float>(h & 0xffffffU) / 16777215.0f;
}

float SkyNoise(Vec3 p) {
    // Floor, not a plain cast: -0.3 belongs to cell -1 with fraction 0.7, while truncation would
    // put it in cell 0 and break the noise around zero.
    const Vec3 fl = glm::floor(p);
    const int x = static_cast<int>(fl.x);
    const int y = static_cast<int>(fl.y);
    const int z = static_cast<int>(fl.z);
    Vec3 f = p - fl;
    // A quintic fade whose slope and curvature are zero at 0 and 1, so no creases show at cell
    // borders. A fraction of 0.25 becomes about 0.104, and 0.5 stays 0.5.
    f = f * f * f * (f * (f * 6.0f - 15.0f) + 10.0f);
    const auto h = [&](int dx, int dy, int dz) { return SkyHash(x + dx, y + dy, z + dz); };
    return glm::mix(
        glm::mix(glm::mix(h(0, 0, 0), h(1, 0, 0), f.x), glm::mix(h(0, 1, 0), h(1, 1, 0), f.x), f.y),
        glm::mix(glm::mix(h(0, 0, 1), h(1, 0, 1), f.x), glm::mix(h(0, 1, 1), h(1, 1, 1), f.x), f.y), f.z);
}

// The columns are orthogonal unit vectors, so this is a pure rotation: it turns the lattice
// between octaves without stretching it.
const Mat3 kTurn(Vec3(0.0f, 0.8f, 0.6f), Vec3(-0.8f, 0.36f, -0.48f), Vec3(-0.6f, -0.48f, 0.64f));

// Five octaves with weights from 0.5 down to 0.03125, so the sum lies between 0 and 0.96875. The
// smoothstep limits in NebulaAt are set against this range.
float Fbm(Vec3 p) {
    float sum = 0.0f;
    float amp = 0.5f;
    for (int i = 0; i < 5; ++i) {
        sum += amp * SkyNoise(p);
        p = kTurn * p * 2.02f + Vec3(3.1f, 1.7f, 7.4f);
        amp *= 0.5f;
    }
    return sum;
}

// PaintSky fills this by position, so the order of the fields must match its initialiser; swapped
// floats would still compile.
struct SkyValues {
    Vec3 gas;
    Vec3 thin;
    Vec3 accent;
    Vec3 deep;
    float exposure;
    float seed;
    float stars;
    float density;
};

/// The gas of one direction, and how much of a star behind it shows.
struct Nebula {
    Vec3 colour;
    // 1 in open sky, down to 0.3 where a dark lane crosses full gas.
    float starsShow;
};

Nebula NebulaAt(const SkyValues& sky, Vec3 dir) {
    // The seed only shifts where the noise is sampled, so each sky is another region of the same
    // field.
    const Vec3 q = dir * 1.7f + Vec3(sky.seed * 0.37f, sky.seed * 0.11f, -sky.seed * 0.23f);
    // Each warp component serves twice: together they bend the lookups below, and singly x places
    // the accents, y mixes the two gas colours and z varies the deep sky.
    const Vec3 warp(Fbm(q), Fbm(q + Vec3(5.2f, 1.3f, 2.8f)), Fbm(q + Vec3(1.7f, 9.2f, 4.4f)));
    const float cloud = Fbm(q * 1.4f + warp * 1.7f);
    const float lanes = Fbm(q * 3.1f - warp * 1.3f);
    const float cover = sky.density > 0.0f ? std::min(sky.density, 1.0f) : 0.5f;
    // More cover lowers both limits, so more of the cloud counts as gas: 0.375 to 0.725 at a
    // density of 0.5, 0.3 to 0.65 at 1.
    float gas = glm::smoothstep(0.45f - 0.15f * cover, 0.8f - 0.15f * cover, cloud);
    const float across = glm::dot(dir, glm::normalize(Vec3(0.35f, 0.85f, 0.3f))) * 1.8f;
    // 1 on the great circle square to the tilted axis, falling to about 0.04 at its poles, where
    // the gas is nearly halved.
    const float band = std::exp(-across * across);
    gas *= 0.5f + 0.5f * band;
    const Vec3 neb = glm::mix(sky.thin, sky.gas, glm::smoothstep(0.35f, 0.7f, warp.y));
    Vec3 c = sky.deep * (0.7f + 0.6f * warp.z) +
             neb * (gas * 0.7f + 0.12f * glm::smoothstep(0.3f, 0.6f, cloud) * band);
    c += sky.accent * glm::smoothstep(0.55f, 1.0f, gas) * glm::smoothstep(0.45f, 0.75f, warp.x) * 0.35f;
    // Lanes darken only where there is gas, to a quarter at the least, so the empty sky keeps its
    // colour.
    c *= 1.0f - 0.75f * glm::smoothstep(0.52f, 0.72f, lanes) * glm::smoothstep(0.05f, 0.5f, gas);
    return {c * sky.exposure, 1.0f - 0.7f * glm::smoothstep(0.55f, 0.75f, lanes) * gas};
}

/// A star layer in picture space: cells of `cell` pixels, about as many stars per pixel as the sky has
/// on a phone's screen, `radius` pixels, added to `pixels`.
void AddStars(const SkyValues& sky, int layer, float cell, float chance, float radius, float bright,
              int width, int height, const std::vector<float>& show, std::vector<Vec3>& pixels) {
    const int columns = static_cast<int>(std::ceil(static_cast<float>(width) / cell));
    const int rows = static_cast<int>(std::ceil(static_cast<float>(height) / cell));
    // Keeps the layers and seeds from sharing a star pattern. Only the whole part of the seed
    // counts here, though the gas uses its fraction too.
    const int salt = static_cast<int>(sky.seed) * 131 + layer * 977;
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < columns; ++cx) {
            const float h = SkyHash(cx, cy, salt);
            if (h > chance * sky.stars) {
                continue;
            }
            const Vec2 origin(static_cast<float>(cx) * cell, static_cast<float>(cy) * cell);
            // The centre stays within 0.2 to 0.8 of the cell each way, which keeps neighbouring
            // stars from crowding together.
            const Vec2 centre =
                origin +
                (Vec2(0.2f) + 0.6f * Vec2(SkyHash(cx + 7, cy, salt), SkyHash(cx, cy + 7, salt))) * cell;
            const float r = radius * (0.6f + 0.8f * SkyHash(cx + 7, cy + 7, salt));
            const float t = SkyHash(cx, cy + 7, salt + 7);
            const Vec3 tint = t < 0.3f    ? Vec3(0.72f, 0.82f, 1.0f)
                              : t < 0.75f ? Vec3(1.0f)
                              : t < 0.93f ? Vec3(1.0f, 0.9f, 0.72f)
                                          : Vec3(1.0f, 0.7f, 0.5f);
            // A kept cell's hash is spread evenly below the threshold, so it is reused for
            // brightness: 0.11 against 0.22 gives 0.725 of `bright`.
            const float strength = bright * (0.45f + 0.55f * h / (chance * sky.stars));
            // At three radii the halo is below 2% of the star's strength, so the square's edge
            // hardly shows.
            const int reach = static_cast<int>(std::ceil(r * 3.0f + 1.0f));
            for (int y = static_cast<int>(centre.y) - reach; y <= static_cast<int>(centre.y) + reach; ++y) {
                for (int x = static_cast<int>(centre.x) - reach; x <= static_cast<int>(centre.x) + reach;
                     ++x) {
                    if (x < 0 || y < 0 || x >= width || y >= height) {
                        continue;
                    }
                    const float d = glm::length(
                        Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - centre);
                    const float disc = 1.0f - glm::smoothstep(r - 0.5f, r + 0.5f, d);
                    const float halo = std::exp(-d * d / (r * r * 4.0f)) * 0.18f;
                    const auto i = static_cast<size_t>(y * width + x);
                    pixels[i] += tint * (disc + halo) * strength * show[i];
                }
            }
        }
    }
}

}  // namespace

std::vector<Color> PaintSky(const Material& material, int width, int height) {
    // Unset properties read as the renderer and the shader read them.
    const auto colour = [&](std::string_view name, Vec3 fallback) {
        return material.HasProperty(name) ? Vec3(material.GetColor(name)) : fallback;
    };
    const auto number = [&](std::string_view name, float fallback) {
        return material.HasProperty(name) ? material.GetFloat(name) : fallback;
    };
    const Vec3 gas = colour("_Color", Vec3(1.0f));
    const SkyValues sky{gas,
                        colour("_TintColor", Vec3(0.5f)),
                        colour("_AccentColor", gas * 1.6f),
                        colour("_DeepColor", Vec3(0.02f, 0.02f, 0.045f)),
                        number("_Exposure", 1.0f),
                        number("_Seed", 0.0f),
                        number("_StarDensity", 1.0f),
                        number("_Density", 0.5f)};

    // The gameplay camera: turned 30 degrees to the left, level, 50 degrees high.
    const Vec3 forward(-0.5f, 0.0f, 0.8660254f);
    // Square to `forward` and `up` and of unit length, so `u` and `v` below are plain offsets on
    // the view plane.
    const Vec3 right(0.8660254f, 0.0f, 0.5f);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const float tanHalf = std::tan(glm::radians(25.0f));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The gas at half resolution, read back bilinearly: it has nothing finer than that.
    const int gw = std::max(width / 2, 2);
    // At least 2 each way, because the blend below always reads a neighbour at +1.
    const int gh = std::max(height / 2, 2);
    std::vector<Nebula> coarse(static_cast<size_t>(gw * gh));
    for (int y = 0; y < gh; ++y) {
        for (int x = 0; x < gw; ++x) {
            const float u =
                ((static_cast<float>(x) + 0.5f) / static_cast<float>(gw) * 2.0f - 1.0f) * tanHalf * aspect;
            // Flipped against `u`, since row 0 is the top of the picture.
            const float v = (1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(gh) * 2.0f) * tanHalf;
            coarse[static_cast<size_t>(y * gw + x)] =
                NebulaAt(sky, glm::normalize(forward + right * u + up * v));
        }
    }
    std::vector<Vec3> pixels(static_cast<size_t>(width * height));
    std::vector<float> show(pixels.size());
    for (int y = 0; y < height; ++y) {
        const float fy =
            std::clamp((static_cast<float>(y) + 0.5f) * 0.5f - 0.5f, 0.0f, static_cast<float>(gh - 1));
        // Stops one short of the last row so that `y0 + 1` exists; on the last row `ty` reaches 1
        // instead. Row 5 maps to 2.25: rows 2 and 3, a quarter of the way.
        const int y0 = std::min(static_cast<int>(fy), gh - 2);
        const float ty = fy - static_cast<float>(y0);
        for (int x = 0; x < width; ++x) {
            const float fx =
                std::clamp((static_cast<float>(x) + 0.5f) * 0.5f - 0.5f, 0.0f, static_cast<float>(gw - 1));
            const int x0 = std::min(static_cast<int>(fx), gw - 2);
            const float tx = fx - static_cast<float>(x0);
            const auto at = [&](int dx, int dy) {
                return coarse[static_cast<size_t>((y0 + dy) * gw + x0 + dx)];
            };
            const Nebula a = at(0, 0);
            const Nebula b = at(1, 0);
            const Nebula c = at(0, 1);
            const Nebula d = at(1, 1);
            const auto i = static_cast<size_t>(y * width + x);
            pixels[i] = glm::mix(glm::mix(a.colour, b.colour, tx), glm::mix(c.colour, d.colour, tx), ty);
            show[i] =
                glm::mix(glm::mix(a.starsShow, b.starsShow, tx), glm::mix(c.starsShow, d.starsShow, tx), ty);
        }
    }
    // The shader's three layers, their cells as many pixels across as on a phone's screen.
    AddStars(sky, 0, 12.0f, 0.22f, 0.85f, 0.55f, width, height, show, pixels);
    AddStars(sky, 1, 30.0f, 0.2f, 1.3f, 0.7f, width, height, show, pixels);
    AddStars(sky, 2, 75.0f, 0.16f, 2.1f, 0.85f, width, height, show, pixels);

    std::vector<Color> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Clamped only now, since stars add onto the gas and onto each other and can pass 1.
        out[i] = Color(glm::clamp(pixels[i], Vec3(0.0f), Vec3(1.0f)), 1.0f);
    }
    return out;
}

}  // namespace wb::planets
