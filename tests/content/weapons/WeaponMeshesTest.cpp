/*
 * Builds each kind of closed solid with the mesh builder and checks, triangle by triangle, that
 * the winding turns away from a point inside and that the stored normal agrees with the winding.
 * It needs no scene: a case supplies a build function and that inner point, and one test body does
 * the rest.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "content/weapons/WeaponMeshes.h"

namespace wb::test {
namespace {

using weaponmesh::MeshBuilder;

struct SolidCase {
    const char* name;
    std::function<void(MeshBuilder&)> build;
    // It must lie strictly inside, not on a face, where the dot product would be zero. The cone
    // therefore uses z = 0.2 and not its origin.
    Vec3 centre;  // a point inside the solid, which every face must turn away from
};

class WeaponMeshSolids : public ::testing::TestWithParam<SolidCase> {};

// Back faces are culled: a face wound toward the inside of its solid leaves a hole in the model.
TEST_P(WeaponMeshSolids, EveryFaceOfAClosedSolidFacesOutwardWithItsNormal) {
    MeshBuilder builder;
    GetParam().build(builder);
    const auto mesh = builder.Build(GetParam().name);
    // An empty mesh would pass the loop below without a single check.
    ASSERT_GT(mesh->IndexCount(), 0);
    const auto& v = mesh->Vertices();
    const auto& n = mesh->Normals();
    const auto& index = mesh->Indices();
    for (size_t i = 0; i + 2 < index.size(); i += 3) {
        const Vec3 a = v[index[i]];
        const Vec3 b = v[index[i + 1]];
        const Vec3 c = v[index[i + 2]];
        // Points to the side from which the corners run counterclockwise: (0,0,0), (1,0,0),
        // (0,1,0) give (0,0,1). A triangle with no area gives zero and fails the strict comparison
        // below.
        const Vec3 winding = glm::cross(b - a, c - a);
        const Vec3 out = (a + b + c) / 3.0f - GetParam().centre;
        ASSERT_GT(glm::dot(winding, out), 0.0f) << "face " << i / 3;
        // Only the sign matters, so a smoothed normal that leans away from the flat face still
        // passes.
        ASSERT_GT(glm::dot(n[index[i]], winding), 0.0f) << "face " << i / 3;
    }
}

// Listed clockwise from the top with y up, at a distance of about 1 from the centre.
const std::array<Vec2, 5> kPentagon{
    {{0.0f, 1.0f}, {0.95f, 0.31f}, {0.59f, -0.81f}, {-0.59f, -0.81f}, {-0.95f, 0.31f}}};

INSTANTIATE_TEST_SUITE_P(
    Solids, WeaponMeshSolids,
    ::testing::Values(
        SolidCase{"Box",
                  [](MeshBuilder& m) { m.Box(Vec3(1.0f, 2.0f, 3.0f), Vec3(1.0f, 2.0f, 0.5f), Color(1.0f)); },
                  Vec3(1.0f, 2.0f, 3.0f)},
        SolidCase{
            "Frustum",
            [](MeshBuilder& m) { m.Frustum(Vec3(0.0f, 0.0f, -1.0f), 2.0f, 0.5f, 0.2f, 8, Color(1.0f)); },
            Vec3(0.0f)},
        SolidCase{"Cone", [](MeshBuilder& m) { m.Cone(Vec3(0.0f), 1.0f, 0.4f, 6, Color(1.0f)); },
                  Vec3(0.0f, 0.0f, 0.2f)},
        SolidCase{"Sphere",
                  [](MeshBuilder& m) { m.Sphere(Vec3(0.5f), Vec3(1.0f, 0.5f, 2.0f), 10, 6, Color(1.0f)); },
                  Vec3(0.5f)},
        SolidCase{"Extrusion", [](MeshBuilder& m) { m.Extrude(kPentagon, 0.3f, Color(1.0f)); }, Vec3(0.0f)},
        SolidCase{"PlacedAndMirrored",
                  [](MeshBuilder& m) {
                      // The negative x scale mirrors the box, which by itself would reverse the
                      // winding of its triangles, so this case fails unless the builder makes up
                      // for it. The transform is set before the box is added.
                      m.SetTransform(weaponmesh::Place(Vec3(2.0f, 0.0f, 0.0f), AngleAxis(30.0f, kUp),
                                                       Vec3(-1.0f, 1.0f, 2.0f)));
                      m.Box(Vec3(0.0f), Vec3(1.0f), Color(1.0f));
                  },
                  Vec3(2.0f, 0.0f, 0.0f)},
        SolidCase{"Blob",
                  [](MeshBuilder& m) {
                      // For a unit direction the product of x and y stays within 0.5 either way,
                      // so the radius stays between 0.9 and 1.1 and the origin remains inside.
                      m.Blob(
                          2, [](Vec3 d) { return 1.0f + 0.2f * d.x * d.y; },
                          [](Vec3, float) { return Color(1.0f); });
                  },
                  Vec3(0.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wb::test
