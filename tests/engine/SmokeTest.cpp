/*
 * Runs 60 frames and checks the clock: at 1/60 s a frame, they make one second.
 */
#include "EngineFixture.h"

namespace wb::test {
namespace {
class Smoke : public EngineFixture {};
TEST_F(Smoke, FramesAdvanceTime) {
    Step(60);
    EXPECT_EQ(Time().frameCount, 60);
    EXPECT_NEAR(Time().time, 1.0, 1e-9);
}
}  // namespace
}  // namespace wb::test
