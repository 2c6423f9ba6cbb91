#include <gtest/gtest.h>

#include <type_traits>

#include "engine/core/Profile.h"

namespace wb {
namespace {

// Compiled out, a scope must be nothing at all, so that it costs nothing where it stands.
static_assert(kProfileEnabled || std::is_empty_v<ProfileScope>);

TEST(Profile, ScopesAddUpByNameInTheOrderFirstTimed) {
    ResetProfile();
    for (int i = 0; i < 3; ++i) {
        [[maybe_unused]] ProfileScope outer{"Test.Outer"};
        [[maybe_unused]] ProfileScope inner{"Test.Inner"};
    }
    {
        // The same name from another string is the same entry.
        const std::string name = "Test.Outer";
        [[maybe_unused]] ProfileScope again{name};
    }
    const auto totals = ProfileTotals();
    if (!kProfileEnabled) {
        EXPECT_TRUE(totals.empty());
        EXPECT_NE(ProfileReport().find("compiled out"), std::string::npos);
        return;
    }
    ASSERT_EQ(totals.size(), 2u);
    EXPECT_EQ(totals[0].name, "Test.Inner");  // the inner scope ends first
    EXPECT_EQ(totals[0].calls, 3);
    EXPECT_EQ(totals[1].name, "Test.Outer");
    EXPECT_EQ(totals[1].calls, 4);
    for (const ProfileTotal& t : totals) {
        EXPECT_GE(t.totalSeconds, t.maxSeconds);
        EXPECT_GE(t.maxSeconds, 0.0);
    }
    EXPECT_NE(ProfileReport().find("Test.Outer"), std::string::npos);
    ResetProfile();
    EXPECT_TRUE(ProfileTotals().empty());
}

}  // namespace
}  // namespace wb
