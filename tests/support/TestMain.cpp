#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Assert.h"

// Every test binary starts here: a broken precondition throws, so that a test can expect it and a stray
// one fails its test instead of aborting the whole binary.
int main(int argc, char** argv) {
    wb::SetAssertHandler(&wb::ThrowAssertionError);
    // Every test, and every game process a test starts, shares one folder of baked planet skins inside
    // the build tree: a fresh data folder per test must not mean painting nine skins again.
    ::setenv("WORLDBREAKER_CACHE_DIR", WB_TEST_CACHE_DIR, 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
