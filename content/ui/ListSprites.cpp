/*
 * Paints planet and sky thumbnails on the CPU and packs them as sprites. For a planet, TextureOf
 * finds the skin and the ring, SkinSampler and RingProfile turn those textures into colours by
 * direction and by radius, and ViewOf fixes the camera; PlanetThumbnailPixels then works out ball,
 * air glow and ring pixel by pixel. ToSprite converts the float pixels to bytes for new sprites,
 * while a redraw writes into the image the sprite already has. Sky paintings stay in a static
 * cache that later calls search first, so a repeated sky is not painted again.
 */
#include "content/ui/ListSprites.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "content/planets/SkyPicture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "packages/paint/PaintComponents.h"
#include "packages/paint/PaintableTexture.h"

namespace wb::ui {

namespace {

constexpr int kPlanetPixels = 160;
constexpr int kSkyWidth = 144;
constexpr int kSkyHeight = 216;
constexpr float kPi = std::numbers::pi_v<float>;

/// Reads a paintable texture's original pixels by direction from its centre.
class SkinSampler {
  public:
    // Keeps a view of the texture's pixels, not a copy, so the texture must outlive the sampler.
    explicit SkinSampler(const PaintableTexture& texture)
        : w_(texture.Width()), h_(texture.Height()), pixels_(texture.Original()) {
        // The texel tables tell which way rows and columns run; read them rather than assume.
        southFirst_ = texture.TexelPosition(0, 0).y < texture.TexelPosition(0, h_ - 1).y;
        // A quarter of the way along a row the longitude is 90 degrees if columns run from +x
        // toward +z, so z is positive there; a negative z means they run the other way.
        eastward_ = texture.TexelPosition(w_ / 4, h_ / 2).z >= 0.0f;
    }

    // Turns the direction into latitude and longitude about the y axis, then blends the four
    // nearest texels. The direction must have unit length, because asin takes y as the sine of the
    // latitude.
    Color At(Vec3 direction) const {
        const float lat = std::asin(glm::clamp(direction.y, -1.0f, 1.0f));
        float lon = std::atan2(direction.z, direction.x);
        if (!eastward_) {
            lon = -lon;
        }
        // Dropping the whole part brings negative longitudes into 0 to 1: -90 degrees gives -0.25,
        // which becomes 0.75.
        float u = lon / (2.0f * kPi);
        u -= std::floor(u);
        float v = lat / kPi + 0.5f;
        if (!southFirst_) {
            v = 1.0f - v;
        }
        // Texel centres lie at half steps, hence the -0.5. At u = 0 this gives x = -0.5, so x0 is
        // -1 and the last and first columns blend half and half across the seam.
        const float x = u * static_cast<float>(w_) - 0.5f;
        const float y = glm::clamp(v * static_cast<float>(h_) - 0.5f, 0.0f, static_cast<float>(h_ - 1));
        const int x0 = static_cast<int>(std::floor(x));
        const int y0 = static_cast<int>(std::floor(y));
        const float fx = x - static_cast<float>(x0);
        const float fy = y - static_cast<float>(y0);
        const auto texel = [&](int tx, int ty) {
            // In C++ the remainder of a negative number is negative, so the width is added before
            // the second remainder: -1 becomes w_ - 1. Columns wrap round the planet, while rows
            // stop at the poles.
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

    // Needs two passes over the texels, because Bin can place a radius only once the final inner
    // and outer are known. Each bin ends as the plain average of its texels, alpha included.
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
            // A bin that no texel fell into stays transparent black instead of being divided by
            // zero.
            if (weight[static_cast<size_t>(b)] > 0.0f) {
                colour[static_cast<size_t>(b)] /= weight[static_cast<size_t>(b)];
            }
        }
    }
    // With inner 1 and outer 2, a radius of 1.5 falls in bin 24. The outer radius itself gives 48,
    // which the clamp brings back to the last bin, 47. The small floor keeps a ring of no width
    // from dividing by zero.
    int Bin(float r) const {
        const float t = (r - inner) / glm::max(outer - inner, 1e-6f);
        return glm::clamp(static_cast<int>(t * kBins), 0, kBins - 1);
    }
};

// Null covers three cases alike: no component, no texture, or a texture of zero width. The pointer
// is borrowed from the component, so it must not be kept beyond it.
const PaintableTexture* TextureOf(const Node& node) {
    const auto* paintable = node.GetComponent<PaintableTextureComponent>();
    return paintable != nullptr && paintable->texture && paintable->texture->Width() > 0
               ? paintable->texture.get()
               : nullptr;
}

// Clamps before scaling, so that shades above 1 end at 255 instead of wrapping round; 0.5 becomes
// 128.
uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::lround(glm::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Expects width times height pixels in rows from the top, which it does not check, and stores them
// as four bytes each in the order red, green, blue, alpha.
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

/// The thumbnail's view in the skin's model frame: north (model +z) up, seen from the face the gameplay
/// camera meets first, the north pole leaning a little toward the viewer.
struct ThumbnailView {
    Vec3 right;
    Vec3 up;
    Vec3 toward;
    // The three axes are perpendicular and of unit length, so a unit view vector stays a unit
    // vector, as SkinSampler::At requires.
    Vec3 Model(Vec3 view) const { return right * view.x + up * view.y + toward * view.z; }
};

// Starts from longitude 60 degrees in the xy plane and leans the view toward +z: 6 degrees gives a
// toward of about (0.50, 0.86, 0.10). Up is +z with its share along the view removed, so the tilt
// must stay short of 90 degrees, where nothing would be left to normalise. Swapping the operands
// of the cross product would mirror the picture.
ThumbnailView ViewOf(float tiltDegrees) {
    constexpr float kFrontLon = 60.0f * kPi / 180.0f;
    const float t = glm::radians(tiltDegrees);
    const Vec3 front(std::cos(kFrontLon), std::sin(kFrontLon), 0.0f);
    const Vec3 toward = glm::normalize(front * std::cos(t) + Vec3(0, 0, 1) * std::sin(t));
    const Vec3 up = glm::normalize(Vec3(0, 0, 1) - toward * toward.z);
    return {glm::cross(toward, up), up, toward};
}

// Returns rows from the top, transparent outside the planet, its halo and its ring. Without a skin
// the whole picture stays transparent but keeps its full size, so callers can use it like the
// others.
std::vector<Color> PlanetThumbnailPixels(const Node& surface) {
    const PaintableTexture* skin = TextureOf(surface);
    const Node* ringNode = nullptr;
    const PaintableTexture* ring = nullptr;
    for (int i = 0; i < surface.ChildCount(); ++i) {
        // If several children bear this name, the last one counts. One without a usable texture
        // gives no profile, and then no ring is drawn.
        if (surface.Child(i)->name == "Ring") {
            ringNode = surface.Child(i);
            ring = TextureOf(*ringNode);
        }
    }
    std::vector<Color> pixels(static_cast<size_t>(kPlanetPixels * kPlanetPixels), Color(0.0f));
    if (skin == nullptr) {
        return pixels;
    }
    const SkinSampler sampler(*skin);
    float skinRadius = 0.0f;
    // Measures about eight texels down the first column and keeps the greatest distance from the
    // centre. The step is at least 1, or a texture under eight rows high would loop for ever.
    for (int y = 0; y < skin->Height(); y += std::max(1, skin->Height() / 8)) {
        skinRadius = glm::max(skinRadius, glm::length(skin->TexelPosition(0, y)));
    }
    std::optional<RingProfile> profile;
    if (ring != nullptr) {
        profile.emplace(*ring);
    }
    // The ring's outer radius in ball radii. At 2, the ball's radius shrinks from 75.2 pixels to
    // 37.6; without a ring the 1 leaves it at full size.
    const float ringReach = profile ? profile->outer / glm::max(skinRadius, 1e-6f) : 1.0f;
    // The skins lean 14 degrees (Saturn 20) toward the camera already.
    const ThumbnailView view = ViewOf(6.0f);
    // The ring lies in its node's xz plane.
    const Vec3 ringNormal =
        ringNode != nullptr ? glm::normalize(ringNode->localRotation * Vec3(0, 1, 0)) : kUp;
    // The cosine between the line of sight and the ring's normal; close to zero the ring is seen
    // edge on.
    const float ringFacing = glm::dot(view.toward, ringNormal);
    // The ball fills the picture; a ringed planet shrinks so that its ring fits.
    const float ballPixels = kPlanetPixels * 0.47f / glm::max(1.0f, ringReach);
    const Vec3 light = glm::normalize(Vec3(-0.55f, 0.55f, 0.65f));
    // The shading works in view space, but the ring's shadow is tested on points in the model
    // frame, so the light is needed in both.
    const Vec3 lightModel = view.Model(light);
    // The rim glow of the skin's own material, where the planet has air (alpha: strength).
    const auto* renderer = surface.GetComponent<MeshRenderer>();
    // Zero strength switches off both the rim and the halo for a planet whose material has no rim
    // colour.
    Color air(0.0f);
    if (renderer != nullptr && renderer->settings.material &&
        renderer->settings.material->HasProperty("_RimColor")) {
        air = renderer->settings.material->GetColor("_RimColor");
        air.w = glm::min(0.9f, air.w * 0.8f);
    }
    for (int py = 0; py < kPlanetPixels; ++py) {
        for (int px = 0; px < kPlanetPixels; ++px) {
            // Measured from the pixel's centre in ball radii, so the ball is the unit circle. The
            // next line subtracts the row instead, because rows run down while v runs up.
            const float u = (static_cast<float>(px) + 0.5f - kPlanetPixels * 0.5f) / ballPixels;
            const float v = (kPlanetPixels * 0.5f - static_cast<float>(py) - 0.5f) / ballPixels;
            const float r2 = u * u + v * v;
            Color out(0.0f);
            // Far behind everything, so that outside the ball the ring passes the depth test
            // below.
            float sphereZ = -1e9f;
            if (r2 < 1.0f) {
                const Vec3 n(u, v, std::sqrt(1.0f - r2));
                const Color texel = sampler.At(view.Model(n));
                // The night side keeps a tenth of its colour, and a point facing the light gets
                // 1.05 times its own.
                const float diffuse = glm::max(0.0f, glm::dot(n, light));
                const float shade = 0.1f + 0.95f * std::pow(diffuse, 0.85f);
                Vec3 c = Vec3(texel) * shade;
                // Zero at the middle of the ball, where n.z is 1, and rising to the full strength
                // of the air at the limb. On the dark side 35 percent of it remains.
                const float rim = std::pow(1.0f - n.z, 2.5f) * air.w;
                c = glm::mix(c, Vec3(air), glm::clamp(rim * (0.35f + 0.65f * diffuse), 0.0f, 1.0f));
                // The distance to the limb in pixels, used as alpha: half a pixel inside gives
                // 0.5, which smooths the edge.
                const float edge = glm::clamp((1.0f - std::sqrt(r2)) * ballPixels, 0.0f, 1.0f);
                out = Color(c, edge);
                sphereZ = n.z;
            } else if (air.w > 0.0f && r2 < 1.12f) {
                // A thin halo just outside the limb.
                const float k = 1.0f - (std::sqrt(r2) - 1.0f) / 0.058f;
                // Only points with a radius of 1 or more come here, so there is a length to
                // normalise. The halo fades to nothing at a radius of about 1.058, the root of the
                // 1.12 tested above.
                const float lit = glm::max(0.0f, glm::dot(glm::normalize(Vec3(u, v, 0.0f)), light));
                out = Color(Vec3(air), glm::clamp(k, 0.0f, 1.0f) * air.w * 0.5f * (0.3f + 0.7f * lit));
            }
            // An edge-on ring is skipped, since the division by ringFacing would throw the meeting
            // point far away.
            if (profile && std::abs(ringFacing) > 1e-4f) {
                // Where the view ray through this pixel meets the ring's plane.
                const Vec3 onRay = view.right * u + view.up * v;
                const float z = -glm::dot(onRay, ringNormal) / ringFacing;
                const Vec3 p = onRay + view.toward * z;
                // From ball radii back to the texture's units, in which the profile keeps its
                // inner and outer.
                const float rr = glm::length(p) * skinRadius;
                // The half of the ring nearer than the ball's surface covers it; the far half
                // shows where no ball pixel has been drawn.
                if (rr >= profile->inner && rr <= profile->outer && (z > sphereZ || out.w <= 0.0f)) {
                    const Color rc = profile->colour[static_cast<size_t>(profile->Bin(rr))];
                    // The planet's shadow on the ring, away from the light.
                    const float along = glm::dot(p, lightModel);
                    // The shadow is a cylinder of the ball's radius running away from the light:
                    // the point must lie on the far side and within 1 of the light's axis.
                    const bool shadowed = along < 0.0f && glm::length(p - lightModel * along) < 1.0f;
                    const Color ringColour(Vec3(rc) * (shadowed ? 0.3f : 1.0f), rc.w);
                    out = Color(glm::mix(Vec3(out), Vec3(ringColour), ringColour.w),
                                glm::max(out.w, ringColour.w));
                }
            }
            pixels[static_cast<size_t>(py * kPlanetPixels + px)] = out;
        }
    }
    return pixels;
}

}  // namespace

// Makes a sprite for every child, even one without a skin, so that a sprite's index matches its
// child's index.
std::vector<std::shared_ptr<Sprite>> PlanetThumbnails(const Node& container) {
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < container.ChildCount(); ++i) {
        const Node& surface = *container.Child(i);
        sprites.push_back(
            ToSprite("thumb_" + surface.name, kPlanetPixels, kPlanetPixels, PlanetThumbnailPixels(surface)));
    }
    return sprites;
}

// Overwrites the bytes in place, so whoever shares the image sees the new picture. An image that
// is missing or of another size is left as it is, without a report.
void RedrawPlanetThumbnail(Sprite& sprite, const Node& surface) {
    if (!sprite.image || sprite.image->width != kPlanetPixels || sprite.image->height != kPlanetPixels) {
        return;
    }
    const std::vector<Color> pixels = PlanetThumbnailPixels(surface);
    for (size_t i = 0; i < pixels.size(); ++i) {
        for (int k = 0; k < 4; ++k) {
            sprite.image->pixels[i * 4 + static_cast<size_t>(k)] = Byte(pixels[i][k]);
        }
    }
    // Raised after the last byte is written, and not at all on the early return.
    ++sprite.image->version;
}

// Each call makes new sprites with their own images, named by position from "sky_0"; just the
// painted pixels are shared between calls. A null entry is painted from a blank sky material, so
// the indices still match.
std::vector<std::shared_ptr<Sprite>> SkyThumbnails(std::span<const MaterialPtr> skies) {
    // Painting a sky costs a few milliseconds; every build of the game asks for the same six.
    struct Painted {
        // Colours and floats together are the cache key. Materials that differ in something else
        // count as the same sky and get the same picture.
        std::map<std::string, Color, std::less<>> colours;
        std::map<std::string, float, std::less<>> floats;
        std::vector<Color> pixels;
    };
    // Lives as long as the program and is not locked, so calls must not overlap on different
    // threads.
    static std::vector<Painted> painted;
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (size_t s = 0; s < skies.size(); ++s) {
        const Material blank(shaders::kSkyNebula);
        const Material& sky = skies[s] ? *skies[s] : blank;
        // Points into the cache, which may move its elements when it grows. It is therefore looked
        // up afresh for each sky and not used after the next push_back.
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
