/*
 * Tests small helper behaviours by setting their public fields on a bare scene and checking what
 * becomes of the nodes. Movement is driven by running frames, the sorting and layout helpers are
 * called directly, and the last test lets an animation event call a method by name, tying the
 * animator to the pool.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/anim/Animator.h"
#include "game/util/AnimationTriggerBaseEvent.h"
#include "game/util/MovingObjectDirection.h"
#include "game/util/MyGameobjectUltil.h"
#include "game/util/SimplePool.h"

namespace wb::test {
namespace {

using TemplateBehaviours = EngineFixture;

TEST_F(TemplateBehaviours, MovingObjectDirectionGoesAlongItsUpAxisOnGameTime) {
    Node& node = world().CreateNode("mover");
    node.SetEulerAngles(Vec3(0.0f, 0.0f, -90.0f));  // up turned toward +x
    node.AddComponent<MovingObjectDirection>().speed = 2.0f;
    Step();
    // Measured after one frame, so start-up does not count: one second at speed 2 should cover 2
    // units. The dot product then checks direction and sign, which the length cannot.
    const Vec3 start = node.Position();
    StepSeconds(1.0);
    const Vec3 moved = node.Position() - start;
    EXPECT_NEAR(glm::length(moved), 2.0f, 0.05f);
    EXPECT_NEAR(glm::dot(glm::normalize(moved), node.Up()), 1.0f, 1e-4f);
    engine().time.timeScale = 0.0f;
    const Vec3 paused = node.Position();
    StepSeconds(0.5);
    EXPECT_EQ(node.Position(), paused);
}

TEST_F(TemplateBehaviours, SortChildByLocalPosNamesAndOrdersTheChildrenNearestFirst) {
    Node& parent = world().CreateNode("parent");
    // Created at 3, 1, 2, so creation order differs from sorted order. Sorting must give part_0 at
    // 1, part_1 at 2 and part_2 at 3, leaving the positions as they were.
    for (const float distance : {3.0f, 1.0f, 2.0f}) {
        parent.CreateChild("child").localPosition = Vec3(0.0f, distance, 0.0f);
    }
    auto& util = world().CreateNode("util").AddComponent<MyGameobjectUltil>();
    util.trParent = &parent;
    util.baseString = "part";
    util.SortChildByLocalPos();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(parent.Child(i)->name, "part_" + std::to_string(i));
        EXPECT_EQ(parent.Child(i)->localPosition.y, static_cast<float>(i + 1));
    }
}

TEST_F(TemplateBehaviours, AlignBodyPartChainsThePartsDownward) {
    Node& body = world().CreateNode("body");
    for (int i = 0; i < 27; ++i) {
        body.CreateChild("part");
    }
    auto& util = world().CreateNode("util").AddComponent<MyGameobjectUltil>();
    util.trBody = &body;
    util.AlignBodyPart();
    EXPECT_EQ(body.Child(0)->localPosition, Vec3(0.0f, -0.1f, 0.15f));
    EXPECT_NEAR(body.Child(1)->localPosition.y, -0.4f, 1e-5f);
    // Heights build up from part to part: -0.1, then -0.4, and child 3 lies 0.33 below -0.7. Child
    // 26 is compared with its neighbour, so the whole sum need not be repeated.
    EXPECT_NEAR(body.Child(3)->localPosition.y, -0.7f - 0.33f, 1e-5f);
    EXPECT_EQ(body.Child(3)->localPosition.z, 0.024f);
    EXPECT_EQ(body.Child(8)->localPosition.z, 0.08f);
    EXPECT_NEAR(body.Child(26)->localPosition.y - body.Child(25)->localPosition.y, -0.22f, 1e-5f);
    EXPECT_NEAR(body.Child(5)->LocalEulerAngles().x, 270.0f, 1e-3f);
}

TEST_F(TemplateBehaviours, DespawnSelfFreesTheNodeForItsPoolDisableSelfOnlyHidesIt) {
    auto prefab = std::make_shared<Template>("Popup");
    prefab->Root().AddComponent<AnimationTriggerBaseEvent>();
    auto hide = std::make_shared<AnimationClip>();
    hide->name = "Hide";
    hide->length = 0.1f;
    // The event sits at the very end of the 0.1 s clip and must still fire. Its string has to
    // match the method that is to be called on the animated node.
    hide->AddEvent(0.1f, "DespawnSelf");
    prefab->Root().AddComponent<Animator>().AddState(hide);

    Node& shown = SimplePool::Spawn(prefab, Vec3(0.0f), kIdentity);
    shown.GetComponent<AnimationTriggerBaseEvent>()->DisableSelf();
    EXPECT_FALSE(shown.ActiveSelf());
    Node& second = SimplePool::Spawn(prefab, Vec3(0.0f), kIdentity);
    EXPECT_NE(&second, &shown) << "a disabled node is still handed out";

    second.GetComponent<Animator>()->Play("Hide");
    StepSeconds(0.2);
    EXPECT_FALSE(second.ActiveSelf());
    EXPECT_EQ(&SimplePool::Spawn(prefab, Vec3(0.0f), kIdentity), &second) << "the animation put it back";
}

}  // namespace
}  // namespace wb::test
