#include "game/services/ModelConfigGameServer.h"

#include <gtest/gtest.h>

namespace wb {
namespace {

TEST(ModelConfigGameServer, EveryFieldIsReadFromTheKeyOfItsName) {
    const auto config = ModelConfigGameServer::Parse(R"({
        "version_name": "1.4.2", "version_code": 42, "admob_show_banner": 1, "admob_show_inter": 0,
        "admob_show_native": 2, "admob_show_reward": 1, "inter_start": 3, "inter_delay": 45,
        "admob_banner": "b", "admob_inter": "i", "admob_native": "n", "admob_reward": "r",
        "admob_account": "acc", "product": "p", "update_mode": 1, "update_tile": "t", "update_message": "m",
        "update_action": "a", "update_link": "l", "update_is_ads": 1, "banner_reload": 30,
        "event_inter_play": -5, "not_a_field": {"ignored": [1, 2]}
    })");
    ASSERT_TRUE(config.has_value());
    ModelConfigGameServer expected;
    expected.version_name = "1.4.2";
    expected.version_code = 42;
    expected.admob_show_banner = 1;
    expected.admob_show_inter = 0;
    expected.admob_show_native = 2;
    expected.admob_show_reward = 1;
    expected.inter_start = 3;
    expected.inter_delay = 45;
    expected.admob_banner = "b";
    expected.admob_inter = "i";
    expected.admob_native = "n";
    expected.admob_reward = "r";
    expected.admob_account = "acc";
    expected.product = "p";
    expected.update_mode = 1;
    expected.update_tile = "t";
    expected.update_message = "m";
    expected.update_action = "a";
    expected.update_link = "l";
    expected.update_is_ads = 1;
    expected.banner_reload = 30;
    expected.event_inter_play = -5;
    EXPECT_EQ(*config, expected);
}

TEST(ModelConfigGameServer, MissingFieldsAreZeroOrEmpty) {
    const auto config = ModelConfigGameServer::Parse(R"({"admob_show_inter": 1})");
    ASSERT_TRUE(config.has_value());
    ModelConfigGameServer expected;
    expected.admob_show_inter = 1;
    EXPECT_EQ(*config, expected);
    EXPECT_EQ(ModelConfigGameServer::Parse("{}"), ModelConfigGameServer{});
}

TEST(ModelConfigGameServer, DocumentsThatDoNotFitAreRejected) {
    for (const char* text :
         {"", "not json", "<html><body>Server error</body></html>", "[]", "null", "1", "\"text\"",
          R"({"admob_show_inter": 0)", R"({"admob_show_inter": "0"})", R"({"admob_show_inter": 1.5})",
          R"({"admob_show_inter": null})", R"({"admob_show_inter": true})", R"({"inter_delay": 2147483648})",
          R"({"inter_delay": -2147483649})", R"({"admob_banner": 5})", R"({"version_name": ["a"]})",
          "{\"product\": \"\xff\"}"}) {
        EXPECT_FALSE(ModelConfigGameServer::Parse(text).has_value()) << text;
    }
    EXPECT_EQ(ModelConfigGameServer::Parse(R"({"inter_delay": -2147483648})")->inter_delay, INT32_MIN);
}

}  // namespace
}  // namespace wb
