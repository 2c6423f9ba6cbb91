/*
 * Checks what a failed Expect does under three handlers: the one active in the test run throws,
 * none at all logs and aborts, and one that returns still ends the process.
 */
#include <gtest/gtest.h>

#include "engine/core/Assert.h"

namespace wb {
namespace {

class Expectations : public ::testing::Test {
  protected:
    // The threadsafe style starts the test program anew for each death test, which also works when
    // threads are running.
    Expectations() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Expectations, TestsCatchABrokenPrecondition) {
    EXPECT_NO_THROW(Expect(true, "never seen"));
    try {
        Expect(false, "the pool is empty");
        FAIL() << "Expect returned";
    } catch (const AssertionError& error) {
        // The message holds the source position of the failing call, so moving that call within
        // the file changes the expected text.
        EXPECT_TRUE(std::string(error.what()).ends_with("AssertTest.cpp:16: the pool is empty"))
            << error.what();
    }
}

TEST_F(Expectations, DevelopmentLogsTheMessageAndAborts) {
    // The block runs in a child process, so replacing the handler there leaves the other tests'
    // handler in place.
    EXPECT_DEATH(
        {
            SetAssertHandler(nullptr);
            Expect(false, "the pool is empty");
        },
        "error: .*AssertTest.cpp:[0-9]+: the pool is empty");
}

TEST_F(Expectations, AHandlerThatReturnsStillStopsTheCaller) {
    EXPECT_DEATH(
        {
            SetAssertHandler([](const std::string&) {});
            Expect(false, "carrying on would be worse");
        },
        "");
}

}  // namespace
}  // namespace wb
