/*
 * Compares the fast maths functions with the standard library's over a fine grid, then checks a
 * pitch glide.
 */
#include "content/audio/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wb::sound {
namespace {

TEST(DspTest, TheFastFunctionsFollowTheLibrarysOnes) {
    double worstExp = 0.0;
    for (double x = -60.0; x <= 8.0; x += 0.01) {
        // Relative error, since the results run from about e^-60 to e^8.
        worstExp = std::max(worstExp, std::abs(FastExp(x) / std::exp(x) - 1.0));
    }
    EXPECT_LT(worstExp, 1e-6);
    EXPECT_EQ(FastExp(0.0), 1.0);

    double worstSin = 0.0;
    for (double turns = 0.0; turns < 1.0; turns += 1.0 / 4096.0) {
        worstSin = std::max(worstSin, std::abs(SinTurns(turns) - std::sin(kTwoPi * turns)));
    }
    EXPECT_LT(worstSin, 1e-6);

    const GlideCurve glide(100.0, 400.0);
    EXPECT_NEAR(glide.At(0.0), 100.0, 1e-9);
    // The glide is geometric: 100 * 4^0.5 = 200, where a linear one would give 250.
    EXPECT_NEAR(glide.At(0.5), 200.0, 1e-4) << "halfway in pitch is the octave";
    EXPECT_NEAR(glide.At(2.0), 400.0, 1e-4) << "held at the end";
}

}  // namespace
}  // namespace wb::sound
