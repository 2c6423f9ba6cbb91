/*
 * Makes the weapon icons in two stages: a flat picture drawn from canvas shapes for each weapon at
 * once, and later, for the rows that have a model, a render of it painted over that picture. The
 * stages are linked by the row number, which indexes the table of drawing functions and the table
 * of models alike, so the two tables must keep the same order. A repaint asks the caller's lookup
 * for the template, gathers posed copies of it in a snapshot, renders them and moves the pixels
 * into the existing sprite. Where a step yields nothing, the drawn picture stays.
 */
#include "content/ui/WeaponIcons.h"

#include <array>
#include <functional>
#include <string>

#include "content/ui/IconCanvas.h"
#include "engine/scene/Template.h"

namespace wb::ui {

namespace {

// Side of the icons in pixels, for drawn and rendered ones alike. The drawing functions below use
// literal coordinates for a 128-pixel canvas, so a new value here would resize the canvas without
// scaling the drawings.
constexpr int kSize = 128;
constexpr Color kSteel{0.78f, 0.82f, 0.88f, 1.0f};
constexpr Color kSteelDark{0.45f, 0.5f, 0.58f, 1.0f};
constexpr Color kRed{0.92f, 0.26f, 0.22f, 1.0f};
constexpr Color kFlame{1.0f, 0.62f, 0.15f, 1.0f};
constexpr Color kHot{1.0f, 0.95f, 0.7f, 1.0f};
constexpr Color kCyan{0.35f, 0.9f, 1.0f, 1.0f};
constexpr Color kViolet{0.75f, 0.45f, 1.0f, 1.0f};
constexpr Color kGreen{0.35f, 0.95f, 0.5f, 1.0f};

// Replaces the alpha rather than multiplying it, so a colour that is already see-through does not
// get fainter in proportion.
Color Faded(Color c, float alpha) {
    return {c.x, c.y, c.z, alpha};
}

/// A rocket pointing up with its nose at `nose`, `length` long, turned by `degrees`.
void Rocket(IconCanvas& c, Vec2 nose, float length, float degrees, Color accent) {
    // Across the rocket the unit is w, along it the full length, both measured from the nose. For
    // length 112, w is 22.4: the body is 22.4 pixels wide and ends at 0.8 * 112 = 89.6, while the
    // flame's tip lies at 1.2 * 112 = 134.4, so the drawing reaches further than `length`.
    const float w = length * 0.2f;
    const Vec2 o = nose;
    const auto at = [&](float x, float y) { return Vec2(o.x + x * w, o.y + y * length); };
    const std::vector<Vec2> body{at(0, 0), at(0.5f, 0.22f), at(0.5f, 0.8f), at(-0.5f, 0.8f),
                                 at(-0.5f, 0.22f)};
    const std::vector<Vec2> finL{at(-0.5f, 0.55f), at(-1.05f, 0.95f), at(-0.5f, 0.85f)};
    const std::vector<Vec2> finR{at(0.5f, 0.55f), at(1.05f, 0.95f), at(0.5f, 0.85f)};
    const std::vector<Vec2> flame{at(-0.32f, 0.82f), at(0.32f, 0.82f), at(0, 1.2f)};
    const std::vector<Vec2> core{at(-0.16f, 0.82f), at(0.16f, 0.82f), at(0, 1.05f)};
    // Kept just inside the body's slanted nose: at 0.18 of the length the body is 0.5 * 0.18 /
    // 0.22 = 0.41 w to each side, the tip 0.4 w.
    const std::vector<Vec2> tip{at(0, 0), at(0.4f, 0.18f), at(-0.4f, 0.18f)};
    // Later shapes paint over earlier ones, so the order runs from back to front: flame, its hot
    // core, fins, body, then the coloured tip on the body. All turn about the nose and so stay
    // joined.
    c.Polygon(Turned(flame, o, degrees), kFlame);
    c.Polygon(Turned(core, o, degrees), kHot);
    c.Polygon(Turned(finL, o, degrees), accent);
    c.Polygon(Turned(finR, o, degrees), accent);
    c.Polygon(Turned(body, o, degrees), kSteel);
    c.Polygon(Turned(tip, o, degrees), accent);
}

void Laser(IconCanvas& c) {
    c.Glow({64, 64}, 62, Faded(kRed, 0.35f));
    c.Capsule({24, 104}, {104, 24}, 11, Faded(kRed, 0.9f));
    c.Capsule({24, 104}, {104, 24}, 4.5f, kHot);
    c.Circle({104, 24}, 13, kFlame);
    c.Circle({104, 24}, 7, kHot);
    c.Circle({22, 106}, 14, kSteelDark);
    c.Circle({22, 106}, 7, kRed);
}

void BigRocket(IconCanvas& c) {
    // The nose sits near the upper right corner because the rest extends from it: 134.4 pixels at
    // 45 degrees take about 95 on each axis, within the 98 to the left of the nose and the 108
    // below it.
    Rocket(c, {98, 20}, 112, 45.0f, kRed);
}

void Saucer(IconCanvas& c) {
    // Drawn before the hull, which then hides the beam's upper edge at y 74.
    const std::vector<Vec2> beam{{52, 74}, {76, 74}, {96, 124}, {32, 124}};
    c.Polygon(beam, Faded(kGreen, 0.45f));
    c.Ellipse({64, 52}, {26, 22}, Faded(kCyan, 0.95f));
    c.Ellipse({58, 44}, {8, 6}, Faded(Color(1.0f), 0.7f));
    c.Ellipse({64, 66}, {56, 16}, kSteel);
    c.Ellipse({64, 72}, {40, 8}, kSteelDark);
    for (int i = 0; i < 5; ++i) {
        // Five lights at x 28, 46, 64, 82 and 100, symmetric about the icon's middle at 64.
        c.Circle({28.0f + 18.0f * static_cast<float>(i), 66}, 4, kGreen);
    }
}

void Meteorite(IconCanvas& c) {
    const std::vector<Vec2> trail{{56, 58}, {84, 82}, {126, 2}};
    c.Polygon(trail, Faded(kFlame, 0.75f));
    const std::vector<Vec2> inner{{60, 66}, {78, 78}, {114, 14}};
    c.Polygon(inner, Faded(kHot, 0.8f));
    const std::vector<Vec2> rock{{20, 70}, {34, 50},  {58, 46},  {76, 58},
                                 {82, 82}, {70, 104}, {44, 112}, {22, 96}};
    c.Polygon(rock, Color(0.55f, 0.42f, 0.34f, 1.0f));
    // The outline stays off for everything drawn after this on the canvas; at 3 pixels it would
    // crowd craters with radii of only 5 to 9.
    c.SetOutline(0.0f);
    c.Circle({44, 70}, 9, Color(0.38f, 0.28f, 0.22f, 1.0f));
    c.Circle({62, 92}, 7, Color(0.38f, 0.28f, 0.22f, 1.0f));
    c.Circle({36, 94}, 5, Color(0.38f, 0.28f, 0.22f, 1.0f));
    c.Capsule({70, 58}, {80, 80}, 3, Faded(kFlame, 0.8f));
}

void SmallRockets(IconCanvas& c) {
    Rocket(c, {40, 40}, 64, 35.0f, kFlame);
    Rocket(c, {78, 12}, 64, 35.0f, kFlame);
    Rocket(c, {110, 52}, 64, 35.0f, kFlame);
}

void BeamShip(IconCanvas& c) {
    c.Glow({64, 104}, 40, Faded(kViolet, 0.5f));
    c.Capsule({64, 70}, {64, 124}, 12, Faded(kViolet, 0.85f));
    c.Capsule({64, 70}, {64, 124}, 5, kHot);
    const std::vector<Vec2> hull{{64, 10}, {104, 40}, {116, 62}, {64, 54}, {12, 62}, {24, 40}};
    c.Polygon(hull, kSteel);
    c.Ellipse({64, 36}, {12, 9}, Faded(kCyan, 0.95f));
    // Drawn after the beam and the hull, so that the ring and its hot centre cover the place where
    // the beam starts, at y 70.
    c.Ring({64, 64}, 14, 7, kViolet);
    c.Circle({64, 64}, 7, kHot);
}

void ShieldShip(IconCanvas& c) {
    c.Circle({64, 64}, 58, Faded(kCyan, 0.2f));
    c.Ring({64, 64}, 56, 5, Faded(kCyan, 0.9f));
    const std::vector<Vec2> hull{{64, 26}, {92, 72}, {80, 94}, {64, 84}, {48, 94}, {36, 72}};
    c.Polygon(hull, kSteel);
    c.Circle({64, 60}, 8, kCyan);
    c.Capsule({52, 96}, {52, 104}, 4, kFlame);
    c.Capsule({76, 96}, {76, 104}, 4, kFlame);
}

void Warship(IconCanvas& c) {
    c.Glow({14, 72}, 22, Faded(kCyan, 0.8f));
    const std::vector<Vec2> hull{{8, 64}, {96, 56}, {124, 70}, {96, 84}, {8, 80}};
    c.Polygon(hull, kSteel);
    const std::vector<Vec2> bridge{{40, 58}, {48, 36}, {70, 36}, {76, 57}};
    c.Polygon(bridge, kSteelDark);
    c.Capsule({78, 50}, {108, 40}, 4, kSteelDark);
    c.Capsule({84, 62}, {118, 54}, 3.5f, kSteelDark);
    c.SetOutline(0.0f);
    for (int i = 0; i < 4; ++i) {
        // Portholes at x 22, 38, 54 and 70, all on the hull.
        c.Circle({22.0f + 16.0f * static_cast<float>(i), 72}, 3, kCyan);
    }
    c.Ellipse({56, 44}, {8, 3.5f}, kCyan);
}

void ElectricBomb(IconCanvas& c) {
    c.Glow({60, 72}, 60, Faded(kCyan, 0.4f));
    c.Circle({60, 74}, 40, Color(0.2f, 0.24f, 0.34f, 1.0f));
    c.Ellipse({46, 58}, {12, 8}, Faded(Color(1.0f), 0.35f));
    const std::vector<Vec2> cap{{44, 36}, {76, 36}, {72, 22}, {48, 22}};
    c.Polygon(cap, kSteelDark);
    const std::vector<Vec2> bolt{{66, 50}, {44, 80}, {58, 80}, {50, 104}, {78, 70}, {62, 70}, {72, 50}};
    c.Polygon(bolt, Color(1.0f, 0.9f, 0.25f, 1.0f));
    c.Capsule({74, 18}, {96, 6}, 3, kFlame);
    c.Circle({98, 6}, 5, kHot);
}

void DragonHead(IconCanvas& c) {
    const Color scale{0.22f, 0.7f, 0.55f, 1.0f};
    const Color belly{0.75f, 0.85f, 0.45f, 1.0f};
    c.Glow({108, 86}, 26, Faded(kFlame, 0.8f));
    const std::vector<Vec2> hornA{{50, 40}, {30, 8}, {60, 34}};
    const std::vector<Vec2> hornB{{64, 36}, {58, 4}, {74, 34}};
    c.Polygon(hornA, Color(0.92f, 0.88f, 0.75f, 1.0f));
    c.Polygon(hornB, Color(0.92f, 0.88f, 0.75f, 1.0f));
    const std::vector<Vec2> neck{{10, 124}, {20, 70}, {44, 46}, {50, 100}, {34, 124}};
    c.Polygon(neck, scale);
    const std::vector<Vec2> head{{34, 44}, {70, 34}, {104, 56}, {116, 74}, {92, 80}, {60, 84}, {36, 76}};
    c.Polygon(head, scale);
    const std::vector<Vec2> jaw{{46, 82}, {92, 84}, {110, 96}, {72, 100}, {44, 94}};
    c.Polygon(jaw, belly);
    // Eye, pupil, nostril and teeth are too small to carry the outline, so it is switched off only
    // once the large shapes are done.
    c.SetOutline(0.0f);
    c.Ellipse({66, 52}, {9, 6}, Color(1.0f, 0.85f, 0.2f, 1.0f));
    c.Ellipse({67, 52}, {2.5f, 5}, Color(0.05f, 0.05f, 0.05f, 1.0f));
    c.Circle({104, 66}, 3, Color(0.05f, 0.1f, 0.08f, 1.0f));
    const std::vector<Vec2> teeth{{96, 82}, {100, 90}, {104, 83}};
    c.Polygon(teeth, Color(1.0f));
}

/// Where one copy of a weapon's model goes in its icon: position, Euler angles (degrees) and scale; a
/// zero scale leaves the slot empty.
struct Placement {
    // Applied to the template's root in place of the root's own pose, which the snapshot leaves
    // out.
    Vec3 position{0.0f};
    Vec3 euler{0.0f};
    // Zero by default, so a row that lists one placement leaves its other two slots empty.
    float scale = 0.0f;
};

/// The model a weapon row is pictured from: the template the weapon's launch spawns, how many copies
/// and how they lie, and where the camera stands (see SnapshotView). By default the camera stands behind
/// the model's right side and above it, so that a craft flying along +z points its nose to the upper
/// right and shows its engines.
struct WeaponModel {
    // False for the row written as {}, the laser; without this flag that row would be pictured
    // with the default prefab below.
    bool pictured = false;
    PrefabName prefab = PrefabName::BigRocket;
    std::array<Placement, 3> placements{};
    // Both angles always replace SnapshotView's own defaults, so a row that gives none is seen
    // from 55 and 40 degrees, not 35 and 25.
    float yaw = 55.0f;
    float pitch = 40.0f;
};

// The scale of 1 has to be spelled out: a default Placement has scale 0 and would be skipped.
constexpr Placement kAsIs{Vec3(0.0f), Vec3(0.0f), 1.0f};

// By weapon table row (WeaponType - 1). The laser is a beam with no model: it keeps its drawn icon.
const std::array<WeaponModel, 10> kModels{{
    {},
    {true, PrefabName::BigRocket, {{{Vec3(0.0f), Vec3(-40.0f, 0.0f, 0.0f), 1.0f}}}, 60.0f, 25.0f},
    {true, PrefabName::LaserShip1, {{kAsIs}}},
    {true, PrefabName::Asteroid1, {{kAsIs}}, 35.0f, 25.0f},
    {true,
     PrefabName::SmallRocket,
     {{{Vec3(0.0f, 0.22f, -0.3f), Vec3(-40.0f, 0.0f, 0.0f), 1.0f},
       {Vec3(0.0f, 0.12f, 0.08f), Vec3(-40.0f, 0.0f, 0.0f), 1.0f},
       {Vec3(0.0f, -0.22f, 0.3f), Vec3(-40.0f, 0.0f, 0.0f), 1.0f}}},
     60.0f,
     25.0f},
    {true, PrefabName::LaserShip2, {{kAsIs}}},
    {true, PrefabName::ShipShield, {{kAsIs}}},
    {true, PrefabName::Warship1, {{kAsIs}}, 55.0f, 48.0f},
    {true, PrefabName::ElectricBomb, {{{Vec3(0.0f), Vec3(-75.0f, 0.0f, 20.0f), 1.0f}}}, 35.0f, 25.0f},
    {true, PrefabName::MachineDragon, {{kAsIs}}},
}};

}  // namespace

std::vector<std::shared_ptr<Sprite>> WeaponIcons() {
    using Draw = void (*)(IconCanvas&);
    // Position in this table is the weapon row, matching kModels. The size is fixed at 10, so a
    // dropped entry would compile but leave a null function pointer for the loop to call.
    constexpr std::array<std::pair<const char*, Draw>, 10> kIcons{{
        {"icon_laser", Laser},
        {"icon_big_rocket", BigRocket},
        {"icon_laser_ship", Saucer},
        {"icon_meteorite", Meteorite},
        {"icon_small_rockets", SmallRockets},
        {"icon_beam_ship", BeamShip},
        {"icon_shield_ship", ShieldShip},
        {"icon_warship", Warship},
        {"icon_electric_bomb", ElectricBomb},
        {"icon_twin_dragon", DragonHead},
    }};
    std::vector<std::shared_ptr<Sprite>> icons;
    for (const auto& [name, draw] : kIcons) {
        // A fresh canvas for each icon, so a drawing that switches its outline off does not affect
        // the next one.
        IconCanvas canvas(kSize);
        canvas.SetOutline(3.0f);
        draw(canvas);
        icons.push_back(canvas.ToSprite(name));
    }
    return icons;
}

std::optional<UiImage> RenderWeaponIcon(size_t row, const WeaponTemplateLookup& lookup,
                                        SnapshotBuffers* buffers) {
    // The row is tested first because kModels[row] is not bounds-checked, and an empty lookup is
    // turned away because calling an empty std::function throws.
    if (row >= kModels.size() || !kModels[row].pictured || !lookup) {
        return std::nullopt;
    }
    const WeaponModel& model = kModels[row];
    const TemplatePtr tmpl = lookup(model.prefab);
    if (!tmpl) {
        return std::nullopt;
    }
    ModelSnapshot snapshot;
    // All copies go into one snapshot and are framed together. The small rockets add the same root
    // three times, at heights 0.22, 0.12 and -0.22; the other pictured rows add it once.
    for (const Placement& p : model.placements) {
        if (p.scale > 0.0f) {
            snapshot.Add(tmpl->Root(),
                         TRS(p.position, Euler(p.euler.x, p.euler.y, p.euler.z), Vec3(p.scale)));
        }
    }
    // The template exists but gave no mesh to draw; returning nothing here keeps a blank picture
    // from replacing the drawn icon.
    if (snapshot.Empty()) {
        return std::nullopt;
    }
    SnapshotView view;
    view.size = kSize;
    view.yaw = model.yaw;
    view.pitch = model.pitch;
    return buffers != nullptr ? snapshot.Render(view, *buffers) : snapshot.Render(view);
}

bool PaintWeaponIcon(Sprite& icon, size_t row, const WeaponTemplateLookup& lookup, SnapshotBuffers* buffers) {
    // Rendering comes before any change to the icon, so a false return leaves it untouched.
    // SpriteHolderFill relies on the result: true ends its work for the frame, false makes it try
    // the next row at once.
    std::optional<UiImage> picture = RenderWeaponIcon(row, lookup, buffers);
    if (!picture) {
        return false;
    }
    // Only a sprite without an image gets a new one; otherwise the shared image object must stay
    // the same.
    if (!icon.image) {
        icon.image = std::make_shared<UiImage>();
    }
    // The same image, repainted: whoever shows the sprite (the gameplay screen's list) gets the new
    // picture, and the GPU copy follows the version.
    UiImage& image = *icon.image;
    image.width = picture->width;
    image.height = picture->height;
    image.format = UiPixelFormat::Rgba8;
    // The size set above has to describe this buffer, so they change together. The pixels are
    // moved, as the rendered picture is not needed afterwards.
    image.pixels = std::move(picture->pixels);
    ++image.version;
    // Drops any rectangle set for the earlier picture, which need not fit the new one.
    icon.x = icon.y = icon.width = icon.height = 0;
    return true;
}

}  // namespace wb::ui
