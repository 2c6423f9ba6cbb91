#include "content/ui/ListSprites.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/planets/SkyPicture.h"
#include "engine/scene/Node.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintableTexture.h"

namespace wb::ui {

namespace {

constexpr int kPlanetPixels = 160;
constexpr int kSkyWidth = 144;
constexpr int kSkyHeight = 216;
constexpr float kPi = std::numbers::pi_v<float>;

/// The rim glow of the planets that have air, by planet index (alpha: strength).
constexpr std::array<Color, 9> kAtmosphere{{
    {0.45f, 0.7f, 1.0f, 0.9f},   // Earth
    {0.0f, 0.0f, 0.0f, 0.0f},    // Mercury
    {1.0f, 0.65f, 0.6f, 0.35f},  // Mars
    {1.0f, 0.9f, 0.7f, 0.4f},    // Saturn
    {0.7f, 1.0f, 1.0f, 0.8f},    // Uranus
    {0.4f, 0.6f, 1.0f, 0.7f},    // Neptune
    {0.0f, 0.0f, 0.0f, 0.0f},    // Pluto
    {1.0f, 0.9f, 0.75f, 0.4f},   // Jupiter
    {1.0f, 0.85f, 0.55f, 0.7f},  // Venus
}};

/// Reads a paintable texture's original pixels by direction from its centre.
class SkinSampler {
  public:
    explicit SkinSampler(const PaintableTexture& texture)
        : w_(texture.Width()), h_(texture.Height()), pixels_(texture.Original()) {
        // The texel tables tell which way rows and columns run; read them rather than assume.
        southFirst_ = texture.TexelPosition(0, 0).y < texture.TexelPosition(0, h_ - 1).y;
        eastward_ = texture.TexelPosition(w_ / 4, h_ / 2).z >= 0.0f;
    }

    Color At(Vec3 direction) const {
        const float lat = std::asin(glm::clamp(direction.y, -1.0f, 1.0f));
        float lon = std::atan2(direction.z, direction.x);
        if (!eastward_) {
            lon = -lon;
        }
        float u = lon / (2.0f * kPi);
        u -= std::floor(u);
        float v = lat / kPi + 0.5f;
        if (!southFirst_) {
            v = 1.0f - v;
        }
        const float x = u * static_cast<float>(w_) - 0.5f;
        const float y = glm::clamp(v * static_cast<float>(h_) - 0.5f, 0.0f, static_cast<float>(h_ - 1));
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        const auto texel = [&](int tx, int ty) {
            tx = ((tx % w_) + w_) % w_;
            ty = glm::clamp(ty, 0, h_ - 1);
            const size_t i = static_cast<size_t>(ty * w_ + tx) * 4;
            return Color(pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]) / 255.0f;
        };
        return glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), fx),
                        glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), fx), fy);
    }

  private:
    int w_;
    int h_;
    std::span<const uint8_t> pixels_;
    bool southFirst_ = true;
    bool eastward_ = true;
};

/// A ring's colour by distance from the planet's centre, from every texel of its texture.
struct RingProfile {
    static constexpr int kBins = 48;
    std::array<Color, kBins> colour{};
    float inner = 0.0f;
    float outer = 0.0f;

    explicit RingProfile(const PaintableTexture& texture) {
        std::array<float, kBins> weight{};
        inner = 1e9f;
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                const Vec3 p = texture.TexelPosition(x, y);
                const float r = glm::length(Vec2(p.x, p.z));
                inner = glm::min(inner, r);
                outer = glm::max(outer, r);
            }
        }
        const std::span<const uint8_t> px = texture.Original();
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                const Vec3 p = texture.TexelPosition(x, y);
                const int bin = Bin(glm::length(Vec2(p.x, p.z)));
                const size_t i = static_cast<size_t>(y * texture.Width() + x) * 4;
                colour[static_cast<size_t>(bin)] += Color(px[i], px[i + 1], px[i + 2], px[i + 3]) / 255.0f;
                weight[static_cast<size_t>(bin)] += 1.0f;
            }
        }
        for (int b = 0; b < kBins; ++b) {
            if (weight[static_cast<size_t>(b)] > 0.0f) {
                colour[static_cast<size_t>(b)] /= weight[static_cast<size_t>(b)];
            }
        }
    }
    int Bin(float r) const {
        const float t = (r - inner) / glm::max(outer - inner, 1e-6f);
        return glm::clamp(static_cast<int>(t * kBins), 0, kBins - 1);
    }
};

const PaintableTexture* TextureOf(const Node& node) {
    const auto* paintable = node.GetComponent<PaintableTextureComponent>();
    return paintable != nullptr && paintable->texture && paintable->texture->Width() > 0
               ? paintable->texture.get()
               : nullptr;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::shared_ptr<Sprite> ToSprite(std::string name, int width, int height, const std::vector<Color>& pixels) {
    auto image = std::make_shared<UiImage>();
    image->width = width;
    image->height = height;
    image->pixels.resize(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            image->pixels[i * 4 + static_cast<size_t>(k)] = Byte(pixels[i][k]);
        }
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = std::move(name);
    sprite->image = std::move(image);
    return sprite;
}

std::shared_ptr<Sprite> PlanetThumbnail(const Node& surface, size_t index) {
    const PaintableTexture* skin = TextureOf(surface);
    const PaintableTexture* ring = nullptr;
    for (int i = 0; i < surface.ChildCount(); ++i) {
        if (surface.Child(i)->name == "Ring") {
            ring = TextureOf(*surface.Child(i));
        }
    }
    std::vector<Color> pixels(static_cast<size_t>(kPlanetPixels * kPlanetPixels), Color(0.0f));
    if (skin == nullptr) {
        return ToSprite("thumb_" + surface.name, kPlanetPixels, kPlanetPixels, pixels);
    }
    const SkinSampler sampler(*skin);
    float skinRadius = 0.0f;
    for (int y = 0; y < skin->Height(); y += std::max(1, skin->Height() / 8)) {
        skinRadius = glm::max(skinRadius, glm::length(skin->TexelPosition(0, y)));
    }
    std::optional<RingProfile> profile;
    if (ring != nullptr) {
        profile.emplace(*ring);
    }
    const float ringReach = profile ? profile->outer / glm::max(skinRadius, 1e-6f) : 1.0f;
    const float tilt = glm::radians(profile ? 24.0f : 18.0f);
    const float ct = std::cos(tilt);
    const float st = std::sin(tilt);
    // The ball fills the picture; a ringed planet shrinks so that its ring fits.
    const float ballPixels = kPlanetPixels * 0.47f / glm::max(1.0f, ringReach);
    const Vec3 light = glm::normalize(Vec3(-0.55f, 0.55f, 0.65f));
    const Color air = index < kAtmosphere.size() ? kAtmosphere[index] : Color(0.0f);
    for (int py = 0; py < kPlanetPixels; ++py) {
        for (int px = 0; px < kPlanetPixels; ++px) {
            const float u = (static_cast<float>(px) + 0.5f - kPlanetPixels * 0.5f) / ballPixels;
            const float v = (kPlanetPixels * 0.5f - static_cast<float>(py) - 0.5f) / ballPixels;
            const float r2 = u * u + v * v;
            Color out(0.0f);
            float sphereZ = -1e9f;
            if (r2 < 1.0f) {
                const Vec3 n(u, v, std::sqrt(1.0f - r2));
                // View to model: the north pole leans toward the viewer.
                const Vec3 model(n.x, ct * n.y + st * n.z, -st * n.y + ct * n.z);
                const Color texel = sampler.At(model);
                const float diffuse = glm::max(0.0f, glm::dot(n, light));
                const float shade = 0.1f + 0.95f * std::pow(diffuse, 0.85f);
                Vec3 c = Vec3(texel) * shade;
                const float rim = std::pow(1.0f - n.z, 2.5f) * air.w;
                c = glm::mix(c, Vec3(air), glm::clamp(rim * (0.35f + 0.65f * diffuse), 0.0f, 1.0f));
                const float edge = glm::clamp((1.0f - std::sqrt(r2)) * ballPixels, 0.0f, 1.0f);
                out = Color(c, edge);
                sphereZ = n.z;
            } else if (air.w > 0.0f && r2 < 1.12f) {
                // A thin halo just outside the limb.
                const float k = 1.0f - (std::sqrt(r2) - 1.0f) / 0.058f;
                const float lit = glm::max(0.0f, glm::dot(glm::normalize(Vec3(u, v, 0.0f)), light));
                out = Color(Vec3(air), glm::clamp(k, 0.0f, 1.0f) * air.w * 0.5f * (0.3f + 0.7f * lit));
            }
            if (profile && std::abs(st) > 1e-4f) {
                // The ring plane (model y = 0) along the view ray through this pixel.
                const float z = -v * ct / st;
                const float mx = u;
                const float mz = -st * v + ct * z;
                const float rr = glm::length(Vec2(mx, mz)) * skinRadius;
                if (rr >= profile->inner && rr <= profile->outer && (z > sphereZ || out.w <= 0.0f)) {
                    const Color rc = profile->colour[static_cast<size_t>(profile->Bin(rr))];
                    const float shadow = (z < 0.0f && r2 < 1.0f) ? 0.45f : 1.0f;
                    const Color ringColour(Vec3(rc) * (0.55f + 0.45f * shadow), rc.w);
                    out = Color(glm::mix(Vec3(out), Vec3(ringColour), ringColour.w),
                                glm::max(out.w, ringColour.w));
                }
            }
            pixels[static_cast<size_t>(py * kPlanetPixels + px)] = out;
        }
    }
    return ToSprite("thumb_" + surface.name, kPlanetPixels, kPlanetPixels, pixels);
}

}  // namespace

std::vector<std::shared_ptr<Sprite>> PlanetThumbnails(const Node& container) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < container.ChildCount(); ++i) {
        sprites.push_back(PlanetThumbnail(*container.Child(i), static_cast<size_t>(i)));
    }
    return sprites;
}

std::vector<std::shared_ptr<Sprite>> SkyThumbnails(std::span<const MaterialPtr> skies) {
    // Painting a sky costs a few milliseconds; every build of the game asks for the same six.
    struct Painted {
        std::map<std::string, Color, std::less<>> colours;
        std::map<std::string, float, std::less<>> floats;
        std::vector<Color> pixels;
    };
    static std::vector<Painted> painted;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (size_t s = 0; s < skies.size(); ++s) {
        const Material blank(shaders::kSkyNebula);
        const Material& sky = skies[s] ? *skies[s] : blank;
        const Painted* known = nullptr;
        for (const Painted& p : painted) {
            if (p.colours == sky.Colors() && p.floats == sky.Floats()) {
                known = &p;
            }
        }
        if (known == nullptr) {
            painted.push_back({sky.Colors(), sky.Floats(), planets::PaintSky(sky, kSkyWidth, kSkyHeight)});
            known = &painted.back();
        }
        sprites.push_back(ToSprite("sky_" + std::to_string(s), kSkyWidth, kSkyHeight, known->pixels));
    }
    return sprites;
}

}  // namespace wb::ui
