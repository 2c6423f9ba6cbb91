/*
 * Drives a ChainFollowRig that makes four segments trail a head node. The fixture builds the nodes
 * but leaves the rig switched off, so that each test can pose the segments and change the settings
 * first; the link lengths are taken at the moment the rig is switched on. Tests then move the
 * head, call Step and compare world positions and rotations.
 */
#include "EngineFixture.h"
#include "engine/anim/ChainFollowRig.h"

namespace wb::test {
namespace {

class ChainRig : public EngineFixture {
  protected:
    void SetUp() override {
        dragon = &world().CreateNode("dragon");
        head = &dragon->CreateChild("Head");
        Node& body = dragon->CreateChild("Body");
        rig = &dragon->AddComponent<ChainFollowRig>();
        rig->SetEnabled(false);
        rig->settings.head = head;
        for (int k = 0; k < 4; ++k) {
            Node& s = body.CreateChild("seg" + std::to_string(k));
            s.localPosition = Vec3(0, 0, -1.0f - static_cast<float>(k));
            // A rest pitch of its own keeps the segments from simply looking along their forward
            // axis, so the rig has to carry a fixed offset through every turn.
            s.SetLocalEulerAngles({-90, 0, 0});
            rig->settings.segments.emplace_back(s);
        }
    }
    Node* Segment(int k) const { return rig->settings.segments[static_cast<size_t>(k)].Get(); }
    Node* dragon = nullptr;
    Node* head = nullptr;
    ChainFollowRig* rig = nullptr;
};

TEST_F(ChainRig, SegmentsKeepTheirDistanceAndTurnTowardTheOneBefore) {
    rig->SetEnabled(true);
    // The rest rotation relative to looking forward. It must be read before the first Step, which
    // turns the segments; multiplying by its inverse later leaves the pure look direction.
    const Quat twist = glm::inverse(LookRotation(kForward)) * Segment(0)->Rotation();
    head->localPosition = Vec3(3, 0, 0);
    for (int frame = 0; frame < 30; ++frame) {
        Step();
        head->localPosition += Vec3(0.1f, 0.05f, 0);
    }
    // The loop ends by moving the head, so one more step lets the chain catch up before it is
    // measured.
    Step();
    Node* previous = head;
    for (int k = 0; k < 4; ++k) {
        Node* s = Segment(k);
        EXPECT_NEAR(glm::length(previous->Position() - s->Position()), 1.0f, 1e-4f) << "segment " << k;
        const Vec3 toLeader = glm::normalize(previous->Position() - s->Position());
        const Quat facing = s->Rotation() * glm::inverse(twist);
        EXPECT_NEAR(Angle(facing * kForward, toLeader), 0.0f, 0.05f)
            << "segment " << k << " faces its leader";
        previous = s;
    }
}

TEST_F(ChainRig, SwitchedOffTheSegmentsKeepTheirLocalPoses) {
    rig->SetEnabled(true);
    head->localPosition = Vec3(2, 1, 0);
    Step(3);
    rig->SetEnabled(false);
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
    for (int k = 0; k < 4; ++k) {
        positions.push_back(Segment(k)->localPosition);
        rotations.push_back(Segment(k)->localRotation);
    }
    // Both the head and the root move, so a rig still at work would have to change the local
    // poses; exact equality holds only if nothing writes them.
    head->localPosition = Vec3(-5, 3, 1);
    dragon->SetPosition(Vec3(10, 0, 0));
    dragon->SetEulerAngles({0, 45, 0});
    Step(5);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Segment(k)->localPosition, positions[static_cast<size_t>(k)]);
        EXPECT_EQ(Segment(k)->localRotation, rotations[static_cast<size_t>(k)]);
    }
    // Reset the body as the dragon does before a flight, then switch on: the chain is measured afresh.
    for (int k = 0; k < 4; ++k) {
        Segment(k)->localPosition = Vec3(0, 0, -0.5f * static_cast<float>(k + 1));
    }
    head->localPosition = Vec3(0.0f);
    rig->SetEnabled(true);
    // Moved after switching on: the gap is now 1.5, and only a length measured at switch-on brings
    // it back to 0.5.
    head->localPosition = Vec3(0, 0, 1);
    Step();
    EXPECT_NEAR(glm::length(head->Position() - Segment(0)->Position()), 0.5f, 1e-4f);
}

TEST_F(ChainRig, WithAuthoredSpacingABodyFoldedOntoItsHeadUnfurlsBehindIt) {
    // Every segment on the head, as a dragon's body is folded up before a flight.
    for (int k = 0; k < 4; ++k) {
        // With all gaps zero there is no length to measure, so the authored spacing has to supply
        // it.
        Segment(k)->SetPosition(head->Position());
    }
    rig->settings.spacing = 0.5f;
    rig->SetEnabled(true);
    Step();
    for (int k = 0; k < 4; ++k) {
        const Vec3 expected = head->Position() - head->Forward() * 0.5f * static_cast<float>(k + 1);
        EXPECT_NEAR(glm::distance(Segment(k)->Position(), expected), 0.0f, 1e-4f) << "segment " << k;
    }
    for (int frame = 0; frame < 30; ++frame) {
        head->localPosition += Vec3(0.05f, 0.0f, 0.1f);
        Step();
    }
    Node* previous = head;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(glm::distance(previous->Position(), Segment(k)->Position()), 0.5f, 1e-4f);
        previous = Segment(k);
    }
    // Four links of 0.5 span 2.0 only when the chain is nearly straight; a folded chain would pass
    // the link checks above but fall short here.
    EXPECT_NEAR(glm::distance(head->Position(), Segment(3)->Position()), 2.0f, 0.05f)
        << "trailing, not folded";
}

}  // namespace
}  // namespace wb::test
