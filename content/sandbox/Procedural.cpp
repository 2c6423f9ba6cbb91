/*
 * Generates noise, sphere meshes and an Earth-like texture in code. Hash gives lattice values,
 * Noise3 blends them and Fbm stacks octaves of Noise3. EquirectDirection is the shared mapping
 * from texture coordinates to directions: the mesh builder and the skin bakers both use it, so
 * changing it in one place only would slide textures off their geometry. Nothing here keeps state
 * between calls, which lets MakeEarthSkin run the noise on several threads.
 */
#include "content/sandbox/Procedural.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace wb::sandbox {
namespace {

// Maps a lattice point to a repeatable value from 0 to 1 inclusive. The casts to unsigned make
// negative coordinates and overflowing products wrap in a defined way; the low 24 bits are divided
// by their maximum.
float Hash(glm::ivec3 c) {
    uint32_t h = static_cast<uint32_t>(c.x) * 73856093u ^ static_cast<uint32_t>(c.y) * 19349663u ^
                 static_cast<uint32_t>(c.z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffffu) / 16777215.0f;
}

Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
// Smoothstep: 0 up to e0, 1 from e1 on, with flat ends. e0 and e1 must differ, or the division
// breaks.
float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Value noise from 0 to 1: blends the hashes of the eight corners of the unit cell around `p`,
// along x, then y, then z.
float Noise3(Vec3 p) {
    const Vec3 fl = glm::floor(p);
    // Taken after floor, since a plain int conversion rounds toward zero. For -0.25 the cell is -1
    // and the fraction 0.75, so cells stay continuous across the origin.
    const glm::ivec3 i(fl);
    Vec3 f = p - fl;
    // Eases the fraction so the slope is zero at cell borders, which hides the grid.
    f = f * f * (3.0f - 2.0f * f);
    const auto h = [&](int x, int y, int z) { return Hash(i + glm::ivec3(x, y, z)); };
    const float x00 = Lerp(h(0, 0, 0), h(1, 0, 0), f.x);
    const float x10 = Lerp(h(0, 1, 0), h(1, 1, 0), f.x);
    const float x01 = Lerp(h(0, 0, 1), h(1, 0, 1), f.x);
    const float x11 = Lerp(h(0, 1, 1), h(1, 1, 1), f.x);
    return Lerp(Lerp(x00, x10, f.y), Lerp(x01, x11, f.y), f.z);
}

// Sums octaves of halving weight and divides by the total weight, so the result stays within 0 to
// 1 for any octave count; four octaves weigh 0.9375 together. Needs at least one octave, as zero
// would divide 0 by 0.
float Fbm(Vec3 p, int octaves) {
    float sum = 0.0f;
    float amp = 0.5f;
    float norm = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * Noise3(p);
        norm += amp;
        // The factor just off 2 and the shift keep the lattices of successive octaves from lining
        // up.
        p = p * 2.03f + Vec3(1.7f, 9.2f, 3.1f);
        amp *= 0.5f;
    }
    return sum / norm;
}

Vec3 EquirectDirection(float u, float v) {
    // The paintable textures' UV-sphere layout: longitude from +x toward +z, v = 0 at the south pole.
    const float lon = u * 2.0f * std::numbers::pi_v<float>;
    // v = 0.5 is the equator: u = 0 gives +x there and u = 0.25 gives +z. The result has unit
    // length.
    const float lat = (v - 0.5f) * std::numbers::pi_v<float>;
    return Vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
}

// Needs at least one ring and one segment. The last column repeats the first one's positions with
// u = 1, so the texture does not run backwards across the seam; 96 segments and 48 rings make 97 *
// 49 = 4753 vertices.
std::shared_ptr<Mesh> MakeUvSphere(float radius, int segments, int rings) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n = EquirectDirection(u, v);
            positions.push_back(n * radius);
            normals.push_back(n);
            uvs.emplace_back(u, v);
        }
    }
    std::vector<uint32_t> indices;
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<uint32_t>(r * row + s);
            const auto b = static_cast<uint32_t>(a + 1);
            const auto c = static_cast<uint32_t>(a + row);
            const auto d = static_cast<uint32_t>(c + 1);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    // Front faces wind so that (b - a) x (c - a) points outward; flip the order if this layout's
    // parameterisation turns the other way.
    const size_t probe = indices.size() / 2 / 6 * 6;
    // The probe is the first triangle of a quad halfway through the list, away from the poles,
    // where the ring collapses to a point and a triangle can have no area to test.
    const Vec3 pa = positions[indices[probe]];
    const Vec3 pb = positions[indices[probe + 1]];
    const Vec3 pc = positions[indices[probe + 2]];
    if (glm::dot(glm::cross(pb - pa, pc - pa), pa) < 0.0f) {
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            std::swap(indices[i + 1], indices[i + 2]);
        }
    }
    auto mesh = std::make_shared<Mesh>("UvSphere");
    mesh->SetVertices(std::move(positions));
    mesh->SetNormals(std::move(normals));
    mesh->SetUVs(std::move(uvs));
    mesh->SetIndices(std::move(indices));
    return mesh;
}

std::shared_ptr<Texture2D> MakeEarthSkin(int width, int height, uint32_t seed) {
    auto texture = std::make_shared<Texture2D>(width, height, true);
    // The seed only shifts the noise domain: seed 100 gives 3 * 1.37 = 4.11 and 7 * 2.11 = 14.77.
    // Seeds that agree modulo both 97 and 31 give the same planet.
    const Vec3 offset(static_cast<float>(seed % 97) * 1.37f, static_cast<float>(seed % 31) * 2.11f, 0.5f);
    auto pixels = texture->MutablePixels();
    const Vec3 deep(0.02f, 0.08f, 0.26f);
    const Vec3 shallow(0.05f, 0.30f, 0.50f);
    const Vec3 sand(0.76f, 0.68f, 0.46f);
    const Vec3 forest(0.10f, 0.32f, 0.10f);
    const Vec3 grass(0.30f, 0.46f, 0.16f);
    const Vec3 desert(0.72f, 0.52f, 0.30f);
    const Vec3 rock(0.42f, 0.38f, 0.34f);
    const Vec3 ice(0.92f, 0.95f, 0.98f);
    // Captures by reference and runs on several threads at once. It only reads the shared values
    // and writes pixels of its own rows, so no lock is needed; keep any new shared state
    // read-only.
    const auto rows = [&](int yBegin, int yEnd) {
        for (int y = yBegin; y < yEnd; ++y) {
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            for (int x = 0; x < width; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
                const Vec3 d = EquirectDirection(u, v);
                const Vec3 p = d * 1.6f + offset;
                // Three noise samples displace the lookup below, which turns round blobs into more
                // ragged coastlines.
                const Vec3 warp(Fbm(p + Vec3(4.1f), 3), Fbm(p + Vec3(8.3f), 3), Fbm(p + Vec3(2.7f), 3));
                const float height01 = Fbm(p + warp * 0.9f, 6);
                const float sea = 0.5f;
                // This is the sine of the latitude, not the angle: 0.82 is about 55 degrees.
                const float latitude = std::abs(d.y);
                Vec3 c;
                if (height01 < sea) {
                    c = Mix(deep, shallow, Smooth(sea - 0.12f, sea, height01));
                } else {
                    // Rescales land height to start at 0 on the shore: 0.6 becomes 0.2. Sand is
                    // gone by h = 0.05, and rock takes over between 0.35 and 0.6.
                    const float h = (height01 - sea) / (1.0f - sea);
                    const float moisture = Fbm(d * 3.0f + offset + Vec3(11.0f), 4);
                    const float dry = Smooth(0.45f, 0.7f, moisture) * (1.0f - Smooth(0.45f, 0.75f, latitude));
                    c = Mix(Mix(grass, forest, Smooth(0.3f, 0.6f, moisture)), desert, dry);
                    c = Mix(sand, c, Smooth(0.0f, 0.05f, h));
                    c = Mix(c, rock, Smooth(0.35f, 0.6f, h));
                }
                // Noise moves the ice edge between 0.76 and 0.88. Ice is mixed in after the land
                // and sea branch, so it covers both.
                const float iceLine = 0.82f + (Fbm(d * 6.0f + offset, 3) - 0.5f) * 0.12f;
                c = Mix(c, ice, Smooth(iceLine, iceLine + 0.04f, latitude));
                // Thin clouds baked into the skin.
                const float cloud = Smooth(0.55f, 0.75f, Fbm(d * Vec3(2.5f, 5.0f, 2.5f) + offset + warp, 5));
                c = Mix(c, Vec3(1.0f), cloud * 0.65f);
                uint8_t* px = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                px[0] = static_cast<uint8_t>(std::clamp(c.x, 0.0f, 1.0f) * 255.0f);
                px[1] = static_cast<uint8_t>(std::clamp(c.y, 0.0f, 1.0f) * 255.0f);
                px[2] = static_cast<uint8_t>(std::clamp(c.z, 0.0f, 1.0f) * 255.0f);
                px[3] = 255;
            }
        }
    };
    // Rows are independent: bake them on a few threads (joined before returning).
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::vector<std::thread> workers;
    // Rounds up so no row is lost. With height 10 and 8 threads each block has 2 rows, five
    // workers start, and the empty blocks after them are skipped.
    const int per = (height + threads - 1) / threads;
    for (int t = 0; t < threads; ++t) {
        const int begin = t * per;
        const int end = std::min(height, begin + per);
        if (begin < end) {
            workers.emplace_back(rows, begin, end);
        }
    }
    // Must finish before Apply and before returning, since the workers write the texture's pixels
    // and refer to this function's locals.
    for (std::thread& worker : workers) {
        worker.join();
    }
    texture->Apply();
    return texture;
}

}  // namespace wb::sandbox
