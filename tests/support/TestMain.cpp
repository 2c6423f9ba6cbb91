#include <gtest/gtest.h>

#include "engine/core/Assert.h"

// Every test binary starts here: a broken precondition throws, so that a test can expect it and a stray
// one fails its test instead of aborting the whole binary.
int main(int argc, char** argv) {
    wb::SetAssertHandler(&wb::ThrowAssertionError);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
