/*
 * Checks the camera's conversions between world, screen and clip space, its picking rays, and the
 * choice of the main camera. The tests share a headless 1280 x 720 screen, so the centre pixel is
 * (640, 360) in the expected values. Cameras are built on nodes of the fixture's world and
 * register themselves there, so the tests that loop over poses destroy each node before making the
 * next.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/scene/Node.h"

namespace wb::test {
namespace {

HeadlessSettings Wide() {
    HeadlessSettings settings;
    settings.screenSize = Vec2(1280.0f, 720.0f);
    return settings;
}

class CameraMath : public EngineFixture {
  protected:
    CameraMath() : EngineFixture(Wide()) {}
    // The camera belongs to its node, so the returned reference is valid only until that node is
    // destroyed.
    Camera& MakeCamera(Vec3 position, Quat rotation, float fov) {
        Node& node = world().CreateNode("Camera");
        node.SetPosition(position);
        node.SetRotation(rotation);
        Camera& camera = node.AddComponent<Camera>();
        camera.settings.fieldOfView = fov;
        return camera;
    }
};

struct Pose {
    Vec3 position;
    Vec3 euler;
    float fov;
};

// The last pose pitches 89 degrees, just short of vertical, where errors in the rotation would
// show.
const Pose kPoses[] = {
    {{0.0f, 0.0f, -41.0f}, {0.0f, 0.0f, 0.0f}, 30.0f},
    {{3.0f, -2.0f, 5.0f}, {20.0f, 135.0f, 10.0f}, 60.0f},
    {{-10.0f, 40.0f, 0.0f}, {89.0f, 0.0f, 0.0f}, 75.0f},
};

TEST_F(CameraMath, ScreenAndWorldPointsRoundTrip) {
    for (const Pose& pose : kPoses) {
        Camera& camera = MakeCamera(pose.position, Euler(pose.euler), pose.fov);
        // These are the centre, the two opposite corners and an off-centre point with fractions.
        // In the first pose the centre point at depth 41 lands on the world origin, since -41 + 41
        // = 0.
        for (Vec3 screen : {Vec3(640.0f, 360.0f, 41.0f), Vec3(0.0f, 0.0f, 1.0f),
                            Vec3(1280.0f, 720.0f, 250.0f), Vec3(17.5f, 700.25f, 12.0f)}) {
            const Vec3 world = camera.ScreenToWorldPoint(screen);
            const Vec3 back = camera.WorldToScreenPoint(world);
            EXPECT_NEAR(back.x, screen.x, 1e-2f) << "fov " << pose.fov;
            EXPECT_NEAR(back.y, screen.y, 1e-2f);
            // The depth tolerance grows with the distance, from 0.001 at depth 1 to 0.25 at depth
            // 250.
            EXPECT_NEAR(back.z, screen.z, 1e-3f * screen.z);
            // z is the distance along the camera's forward axis.
            EXPECT_NEAR(glm::dot(world - pose.position, camera.GetNode().Forward()), screen.z,
                        1e-3f * screen.z);
        }
        for (Vec3 world : {Vec3(0.0f), Vec3(4.0f, -3.0f, 2.0f), Vec3(-20.0f, 10.0f, 30.0f)}) {
            const Vec3 screen = camera.WorldToScreenPoint(world);
            if (screen.z <= 0.0f) {
                continue;  // behind this camera
            }
            EXPECT_TRUE(ApproxEqual(camera.ScreenToWorldPoint(screen), world, 1e-3f));
        }
        Destroy(camera.GetNode());
    }
}

TEST_F(CameraMath, ScreenAxesFollowTheLeftHandedWorld) {
    // A camera at -z looking at +z: +x is to the right of the screen, +y up, origin bottom-left.
    Camera& camera = MakeCamera(Vec3(0.0f, 0.0f, -10.0f), kIdentity, 60.0f);
    const Vec3 centre = camera.WorldToScreenPoint(Vec3(0.0f));
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    EXPECT_GT(camera.WorldToScreenPoint(Vec3(1.0f, 0.0f, 0.0f)).x, 640.0f);
    EXPECT_GT(camera.WorldToScreenPoint(Vec3(0.0f, 1.0f, 0.0f)).y, 360.0f);
    // The top edge of the screen sits at half the vertical field of view.
    const Vec3 top = camera.ScreenToWorldPoint(Vec3(640.0f, 720.0f, 10.0f));
    // The camera is at height 0, so top.y is the half height of the view at depth 10: 10 *
    // tan(30°), about 5.77.
    EXPECT_NEAR(top.y, 10.0f * glm::tan(glm::radians(30.0f)), 1e-4f);
    // The GL matrices agree: clip-space x/w of a point to the right is positive, and depth grows away.
    const Vec4 clip = camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_GT(clip.x / clip.w, 0.0f);
    // This point is 5 units ahead of the camera, the earlier one 10, so its depth after the divide
    // by w must be smaller.
    const Vec4 nearClip =
        camera.ProjectionMatrix() * camera.WorldToCameraMatrix() * Vec4(0.0f, 0.0f, -5.0f, 1.0f);
    EXPECT_LT(nearClip.z / nearClip.w, clip.z / clip.w);
}

TEST_F(CameraMath, RayThroughTheCentrePixelHitsThePlanetCentre) {
    for (const Pose& pose : kPoses) {
        const Vec3 planetCentre(2.0f, -1.0f, 3.0f);
        Node& node = world().CreateNode("Camera");
        node.SetPosition(pose.position);
        // Aiming at the planet puts it on the forward axis, which is why the ray through the
        // centre pixel must meet it. Only the position and field of view of the pose are used
        // here.
        node.LookAt(planetCentre);
        Camera& camera = node.AddComponent<Camera>();
        camera.settings.fieldOfView = pose.fov;
        const Ray ray = camera.ScreenPointToRay(Vec2(640.0f, 360.0f));
        // Projecting onto the ray gives the distance to its point nearest the planet centre, so
        // the length checked below is the amount by which the ray misses.
        const float along = glm::dot(planetCentre - ray.origin, ray.direction);
        EXPECT_GT(along, 0.0f);
        EXPECT_LT(glm::length(ray.GetPoint(along) - planetCentre), 1e-3f);
        // The ray starts on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - pose.position, node.Forward()), camera.settings.nearClipPlane,
                    1e-4f);
        Destroy(node);
    }
}

TEST_F(CameraMath, MainCameraPrefersTheTaggedOneAndFollowsEnable) {
    Camera& plain = MakeCamera(Vec3(0.0f), kIdentity, 60.0f);
    EXPECT_EQ(Camera::main(), &plain);
    Camera& tagged = MakeCamera(Vec3(0.0f), kIdentity, 60.0f);
    tagged.GetNode().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), &tagged);
    // Deactivating the node takes its camera out of the choice although the tag stays, so the
    // untagged one is main again.
    tagged.GetNode().SetActive(false);
    EXPECT_EQ(Camera::main(), &plain);
    Destroy(plain.GetNode());
    EXPECT_EQ(Camera::main(), nullptr);
    // The tagged camera still exists here, but its node is inactive, so it is not in the list.
    EXPECT_TRUE(RenderWorld::Get().cameras.empty());
}

}  // namespace
}  // namespace wb::test
