#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "content/ui/ModelSnapshot.h"
#include "content/weapons/WeaponLook.h"
#include "content/weapons/WeaponMeshes.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"

namespace wb::test {
namespace {

using ui::ModelSnapshot;
using ui::SnapshotView;

/// A template whose root carries a box of `size` at `centre` in one colour.
TemplatePtr BoxModel(Vec3 size, Color color, Vec3 centre = Vec3(0.0f), MaterialPtr material = nullptr) {
    auto tmpl = std::make_shared<Template>("box");
    weaponmesh::MeshBuilder mesh;
    mesh.Box(centre, size, color);
    weaponlook::AddMesh(tmpl->Root(), "Box", mesh.Build("box"), material ? material : weaponlook::Metal());
    return tmpl;
}

struct Pixel {
    int r, g, b, a;
};

Pixel At(const UiImage& image, int x, int y) {
    const uint8_t* p = &image.pixels[static_cast<size_t>((y * image.width + x) * 4)];
    return {p[0], p[1], p[2], p[3]};
}

/// The rectangle of fully opaque pixels: x0, y0, x1, y1 (inclusive).
std::array<int, 4> OpaqueBounds(const UiImage& image) {
    std::array<int, 4> b{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (At(image, x, y).a == 255) {
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
            }
        }
    }
    return b;
}

TEST(ModelSnapshot, AUnitCubeInThreeQuarterViewFillsACentredRegionOnAClearBackground) {
    ModelSnapshot snapshot;
    snapshot.Add(BoxModel(Vec3(1.0f), Color(0.8f, 0.8f, 0.8f, 1.0f))->Root());
    ASSERT_EQ(snapshot.TriangleCount(), 12);
    SnapshotView view;
    const UiImage image = snapshot.Render(view);
    ASSERT_EQ(image.width, 128);
    ASSERT_EQ(image.height, 128);
    ASSERT_EQ(image.pixels.size(), 128u * 128u * 4u);

    const auto [x0, y0, x1, y1] = OpaqueBounds(image);
    // Framed on the cube: the margins are equal and the larger side spans the picture less them.
    const int inner = static_cast<int>(128 * (1.0f - 2.0f * view.margin));
    EXPECT_NEAR(std::max(x1 - x0 + 1, y1 - y0 + 1), inner, 3);
    EXPECT_NEAR(x0, 127 - x1, 2);
    EXPECT_NEAR(y0, 127 - y1, 2);
    // Three faces show, so the centre is solid and the corners are clear.
    EXPECT_EQ(At(image, 64, 64).a, 255);
    for (const auto& [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {2, 64}}) {
        EXPECT_EQ(At(image, x, y).a, 0) << x << "," << y;
    }
    // The outline: a dark rim just outside the solid pixels, fading out.
    const Pixel rim = At(image, x0 - 1, 64);
    EXPECT_GT(rim.a, 60);
    EXPECT_LT(rim.r + rim.g + rim.b, 90);
    // Lit from the upper left: the top face is brighter than the side turned away from the key light.
    const Pixel top = At(image, 64, y0 + 8);
    const Pixel right = At(image, x1 - 8, 80);
    EXPECT_GT(top.r + top.g + top.b, right.r + right.g + right.b);
}

TEST(ModelSnapshot, NearerFacesHideFartherOnesWhateverTheOrderAndADarkLinePartsThem) {
    // A red box in front of a green one (the camera stands on the -z side), added in both orders.
    const TemplatePtr nearBox = BoxModel(Vec3(0.6f), Color(1.0f, 0.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, -1.0f));
    const TemplatePtr farBox = BoxModel(Vec3(1.4f), Color(0.0f, 1.0f, 0.0f, 1.0f), Vec3(0.0f, 0.0f, 1.5f));
    SnapshotView front;
    front.yaw = 0.0f;
    front.pitch = 0.0f;
    for (const bool nearFirst : {true, false}) {
        ModelSnapshot snapshot;
        snapshot.Add((nearFirst ? nearBox : farBox)->Root());
        snapshot.Add((nearFirst ? farBox : nearBox)->Root());
        const UiImage image = snapshot.Render(front);
        const Pixel centre = At(image, 64, 64);
        EXPECT_GT(centre.r, 2 * centre.g) << "near first: " << nearFirst;
        const Pixel side = At(image, 20, 64);
        EXPECT_GT(side.g, 2 * side.r) << "the far box shows round the near one";
        // Along the near box's edge the far one carries a dark line.
        int edge = 64;
        while (edge > 0 && At(image, edge, 64).r > At(image, edge, 64).g) {
            --edge;
        }
        EXPECT_LT(At(image, edge, 64).g, At(image, edge - 8, 64).g / 2) << "near first: " << nearFirst;
    }
}

TEST(ModelSnapshot, TheSameModelGivesTheSamePixelsEveryTime) {
    const TemplatePtr model = BoxModel(Vec3(1.0f, 0.4f, 2.0f), Color(0.3f, 0.5f, 0.9f, 1.0f));
    ModelSnapshot a;
    a.Add(model->Root());
    ModelSnapshot b;
    b.Add(model->Root(), TRS(Vec3(0.0f), kIdentity, Vec3(1.0f)));
    const UiImage first = a.Render();
    EXPECT_EQ(first.pixels, a.Render().pixels);
    EXPECT_EQ(first.pixels, b.Render().pixels);
}

TEST(ModelSnapshot, EmissivePartsOutshineLitOnesAndGlowPastTheirEdge) {
    auto tmpl = BoxModel(Vec3(1.0f), Color(0.3f, 0.3f, 0.3f, 1.0f), Vec3(-0.8f, 0.0f, 0.0f));
    weaponmesh::MeshBuilder hot;
    hot.Box(Vec3(0.8f, 0.0f, 0.0f), Vec3(1.0f), Color(1.0f));
    weaponlook::AddMesh(tmpl->Root(), "Hot", hot.Build("hot"),
                        weaponlook::Glow(Color(1.0f, 0.5f, 0.1f, 1.0f), 2.0f));
    ModelSnapshot snapshot;
    snapshot.Add(tmpl->Root());
    SnapshotView front;
    front.yaw = 0.0f;
    front.pitch = 0.0f;
    const UiImage image = snapshot.Render(front);
    const Pixel cold = At(image, 30, 64);
    const Pixel glowing = At(image, 98, 64);
    EXPECT_EQ(glowing.r, 255);
    EXPECT_GT(glowing.r + glowing.g + glowing.b, 2 * (cold.r + cold.g + cold.b));
    // Above the glowing box, past its outline, its light still shows; above the dull one nothing.
    const auto [x0, y0, x1, y1] = OpaqueBounds(image);
    EXPECT_GT(At(image, 98, y0 - 4).a, 0);
    EXPECT_EQ(At(image, 30, y0 - 4).a, 0);
}

TEST(ModelSnapshot, InactiveNodesAndSmokeAreLeftOutAndNothingGivesAClearPicture) {
    auto tmpl = BoxModel(Vec3(1.0f), Color(1.0f));
    tmpl->Root().Child(0)->SetActive(false);
    weaponmesh::MeshBuilder puff;
    puff.Box(Vec3(0.0f), Vec3(1.0f), Color(1.0f));
    weaponlook::AddMesh(tmpl->Root(), "Puff", puff.Build("puff"), weaponlook::Smoke());
    ModelSnapshot snapshot;
    snapshot.Add(tmpl->Root());
    EXPECT_TRUE(snapshot.Empty());
    const UiImage image = snapshot.Render();
    EXPECT_TRUE(std::ranges::all_of(image.pixels, [](uint8_t v) { return v == 0; }));
}

/// Two grey boxes side by side under the root, "Left" and "Right", each on its own child node; their
/// outlines touch in a front view.
TemplatePtr TwoBoxes() {
    auto tmpl = std::make_shared<Template>("two boxes");
    for (const auto& [name, x] : {std::pair{"Left", -0.5f}, {"Right", 0.5f}}) {
        Node& node = tmpl->Root().CreateChild(name);
        node.localPosition = Vec3(x, 0.0f, 0.0f);
        weaponmesh::MeshBuilder mesh;
        mesh.Box(Vec3(0.0f), Vec3(1.0f), Color(0.7f, 0.7f, 0.7f, 1.0f));
        weaponlook::AddMesh(node, "Box", mesh.Build("box"), weaponlook::Metal());
    }
    return tmpl;
}

int Brightness(Pixel p) {
    return p.r + p.g + p.b;
}

TEST(ModelSnapshot, NamedNodesAreLeftOutPosedAndLitForThePictureOnly) {
    const TemplatePtr boxes = TwoBoxes();
    SnapshotView front;
    front.yaw = 0.0f;
    front.pitch = 0.0f;
    const auto render = [&](const ui::SnapshotNodes& nodes) {
        ModelSnapshot snapshot;
        snapshot.Add(boxes->Root(), Mat4(1.0f), nodes);
        return std::pair{snapshot.TriangleCount(), snapshot.Render(front)};
    };
    const auto [allTriangles, both] = render({});
    EXPECT_EQ(allTriangles, 24);
    {
        // Left out, the right box is gone with everything below it: one box, framed alone and square.
        const auto [triangles, image] = render({.leaveOut = {"Right"}});
        EXPECT_EQ(triangles, 12);
        const auto [x0, y0, x1, y1] = OpaqueBounds(image);
        EXPECT_NEAR(x1 - x0, y1 - y0, 2);
    }
    {
        // Posed above the left one, the right box stands on it: the pair is taller than wide.
        const auto [triangles, image] =
            render({.poses = {{"Right", TRS(Vec3(-0.5f, 1.0f, 0.0f), kIdentity, Vec3(1.0f))}}});
        EXPECT_EQ(triangles, 24);
        const auto [x0, y0, x1, y1] = OpaqueBounds(image);
        EXPECT_GT(y1 - y0, x1 - x0 + 20);
    }
    {
        // Half the light on the right box; the left one is as it was.
        const auto [triangles, image] = render({.light = {{"Right", 0.5f}}});
        EXPECT_LT(Brightness(At(image, 96, 64)), Brightness(At(both, 96, 64)) * 3 / 4);
        EXPECT_EQ(Brightness(At(image, 32, 64)), Brightness(At(both, 32, 64)));
    }
    // None of it touched the template.
    EXPECT_TRUE(boxes->Root().Child(1)->ActiveSelf());
    EXPECT_EQ(boxes->Root().Child(1)->localPosition, Vec3(0.5f, 0.0f, 0.0f));
}

TEST(ModelSnapshot, FramedOnANamedChildTheRestIsDrawnRoundItAndRunsOffTheEdge) {
    const TemplatePtr boxes = TwoBoxes();
    SnapshotView front;
    front.yaw = 0.0f;
    front.pitch = 0.0f;
    ModelSnapshot alone;
    alone.Add(boxes->Root(), Mat4(1.0f), {.leaveOut = {"Right"}});
    ModelSnapshot framed;
    framed.Add(boxes->Root(), Mat4(1.0f), {.frameOn = {"Left"}});
    const UiImage one = alone.Render(front);
    const UiImage image = framed.Render(front);
    const auto [ax0, ay0, ax1, ay1] = OpaqueBounds(one);
    const auto [x0, y0, x1, y1] = OpaqueBounds(image);
    // The left box takes the place it has alone; the right one fills the rest of the row to the edge.
    EXPECT_EQ(x0, ax0);
    EXPECT_EQ(y0, ay0);
    EXPECT_EQ(y1, ay1);
    EXPECT_EQ(x1, image.width - 1);
    EXPECT_EQ(At(image, 64, 64).a, 255);
    EXPECT_EQ(At(image, image.width - 1, 64).a, 255);
    // A name that matches nothing frames on everything, as with no names at all.
    ModelSnapshot unmatched;
    unmatched.Add(boxes->Root(), Mat4(1.0f), {.frameOn = {"Nobody"}});
    ModelSnapshot plain;
    plain.Add(boxes->Root());
    EXPECT_EQ(unmatched.Render(front).pixels, plain.Render(front).pixels);
}

}  // namespace
}  // namespace wb::test
