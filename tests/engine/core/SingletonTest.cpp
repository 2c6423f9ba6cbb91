/*
 * Checks the lifetime rules of a class derived from Singleton with a bare `Clock`: nothing to find
 * before it is built, one instance while it lives, nothing after it ends. Failures arrive as
 * AssertionError, whose text is compared piece by piece.
 */
#include <gmock/gmock.h>

#include <optional>

#include "engine/core/Singleton.h"

namespace wb {
namespace {

using ::testing::HasSubstr;

class Clock final : public Singleton<Clock> {};

std::string FailureOf(auto call) {
    try {
        call();
    } catch (const AssertionError& error) {
        return error.what();
    }
    return "no failure";
}

TEST(Singleton, GetExpectsTheLiveOneFindMayBeEmptyAndASecondIsRefused) {
    EXPECT_EQ(Clock::Find(), nullptr);
    const std::string missing = FailureOf([] { Clock::Get(); });
    EXPECT_THAT(missing, HasSubstr("no wb::")) << "it names the type";
    EXPECT_THAT(missing, HasSubstr("Clock is running"));
    EXPECT_THAT(missing, HasSubstr("SingletonTest.cpp")) << "the failure names the caller, not the header";
    {
        std::optional<Clock> clock;
        clock.emplace();
        EXPECT_EQ(&Clock::Get(), &*clock);
        EXPECT_EQ(Clock::Find(), &*clock);
        std::optional<Clock> second;
        // The constructor refuses by throwing, so `second` stays empty and destroys nothing at the
        // end of the scope.
        EXPECT_THAT(FailureOf([&] { second.emplace(); }), HasSubstr("Clock may exist"));
        EXPECT_EQ(Clock::Find(), &*clock) << "the refused one leaves the live one in place";
    }
    EXPECT_EQ(Clock::Find(), nullptr);
}

}  // namespace
}  // namespace wb
