/*
 * Pins down how a JSON text becomes a configuration record. Parse either refuses the whole text,
 * returning no value and giving a reason through its last argument, or accepts it and settles the
 * fields one at a time. A field that is missing or null ends up zero or empty, while one whose
 * value cannot be used takes the value from the defaults passed in and is named in the log. Before
 * any of that the text must pass a nesting limit, whose bracket count is also tested directly
 * through NestingWithin. Records are compared as a whole, so a field filled by mistake fails a
 * test too.
 */
#include "game/services/ModelConfigGameServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace wb {
namespace {

TEST(ModelConfigGameServer, EveryFieldIsReadFromTheKeyOfItsName) {
    // The text values all differ from one another, so a key read into the wrong text field shows
    // up. The last key belongs to no field; it must be skipped together with its nested value.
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
    // An empty object is still a document: the result holds a value, equal to a fresh record, and
    // is not a refusal.
    EXPECT_EQ(ModelConfigGameServer::Parse("{}"), ModelConfigGameServer{});
}

TEST(ModelConfigGameServer, OnlyAJsonObjectIsADocument) {
    // Besides text that is not JSON, the list holds valid JSON whose root is an array, null, a
    // number or a string, an object cut off before its closing brace, and a string with the byte
    // 0xFF, which cannot occur in UTF-8.
    for (const char* text : {"", "not json", "<html><body>Server error</body></html>", "[]", "null", "1",
                             "\"text\"", R"({"admob_show_inter": 0)", "{\"product\": \"\xff\"}"}) {
        std::string whyNot;
        EXPECT_FALSE(ModelConfigGameServer::Parse(text, {}, &whyNot).has_value()) << text;
        EXPECT_NE(whyNot, "") << text;
    }
}

// Each field is read on its own over the built-in defaults. Used to reject the whole document for one
// field of an unexpected type, so that a server could not switch interstitials off with `false`.
TEST(ModelConfigGameServer, EachFieldIsReadOnItsOwn) {
    // These values differ from zero and empty so that the two fallbacks can be told apart: without
    // the key inter_delay is 0, with an unusable value such as 1.5 it is 60.
    ModelConfigGameServer defaults;
    defaults.version_name = "built-in";
    defaults.admob_show_inter = 1;
    defaults.inter_delay = 60;
    defaults.admob_banner = "built-in unit";
    using Config = ModelConfigGameServer;
    struct Case {
        const char* document;
        // Returns the field as text, so that number and text fields fit in one table.
        std::function<std::string(const Config&)> field;
        std::string expected;
        const char* loggedName;  // nullptr: nothing logged
    };
    const auto inter = [](const Config& c) { return std::to_string(c.admob_show_inter); };
    const auto delay = [](const Config& c) { return std::to_string(c.inter_delay); };
    const auto isAds = [](const Config& c) { return std::to_string(c.update_is_ads); };
    const auto banner = [](const Config& c) { return c.admob_banner; };
    const auto version = [](const Config& c) { return c.version_name; };
    // Numbers count by value, not by spelling: 30.0 and 3e1 both give 30, but 1.5 has a fraction
    // and is unusable. The range is that of a signed 32-bit integer, so -2147483648 is read while
    // -2147483649 and 2147483648 are not. Text is not converted: "0" leaves admob_show_inter at
    // its default of 1.
    const std::vector<Case> cases{
        {R"({"admob_show_inter": 0})", inter, "0", nullptr},
        {R"({"admob_show_inter": false})", inter, "0", nullptr},
        {R"({"update_is_ads": true})", isAds, "1", nullptr},
        {R"({"admob_show_inter": null})", inter, "0", nullptr},  // null is missing
        {R"({})", inter, "0", nullptr},
        {R"({"inter_delay": 30.0})", delay, "30", nullptr},
        {R"({"inter_delay": 3e1})", delay, "30", nullptr},
        {R"({"inter_delay": -2147483648})", delay, "-2147483648", nullptr},
        {R"({"admob_banner": null})", banner, "", nullptr},
        {R"({"admob_show_inter": "0"})", inter, "1", "admob_show_inter"},
        {R"({"inter_delay": 1.5})", delay, "60", "inter_delay"},
        {R"({"inter_delay": 2147483648})", delay, "60", "inter_delay"},
        {R"({"inter_delay": -2147483649})", delay, "60", "inter_delay"},
        {R"({"inter_delay": true})", delay, "60", "inter_delay"},  // a boolean fills only a flag
        {R"({"inter_delay": [30]})", delay, "60", "inter_delay"},
        {R"({"admob_banner": 5})", banner, "built-in unit", "admob_banner"},
        {R"({"version_name": {"major": 1}})", version, "built-in", "version_name"},
    };
    for (const Case& c : cases) {
        // Created anew for each case, so that a line logged for one document cannot count for the
        // next.
        LogCapture log;
        const auto config = ModelConfigGameServer::Parse(c.document, defaults);
        ASSERT_TRUE(config.has_value()) << c.document;
        EXPECT_EQ(c.field(*config), c.expected) << c.document;
        if (c.loggedName != nullptr) {
            // The name is looked for with its quotation marks, as the log line must carry them.
            EXPECT_TRUE(log.Contains(std::string("\"") + c.loggedName + "\"")) << c.document;
        } else {
            EXPECT_TRUE(log.Lines().empty()) << c.document;
        }
    }

    // An odd field leaves the others as the document says.
    const auto mixed = ModelConfigGameServer::Parse(
        R"({"admob_show_inter": false, "admob_show_banner": 1.0, "inter_delay": "soon", "product": null})",
        defaults);
    ASSERT_TRUE(mixed.has_value());
    EXPECT_EQ(mixed->admob_show_inter, 0);
    EXPECT_EQ(mixed->admob_show_banner, 1);
    EXPECT_EQ(mixed->inter_delay, 60);
    // The document has neither this field nor admob_banner. The banner comes out empty although
    // the defaults hold "built-in unit": defaults stand in for unusable values, not for missing
    // ones.
    EXPECT_EQ(mixed->admob_show_reward, 0);
    EXPECT_EQ(mixed->admob_banner, "");
}

// A document nested 500,000 levels deep used to reach the parser, which took several frames to say no.
TEST(ModelConfigGameServer, DeepNestingIsRefusedBeforeParsing) {
    // The outer object is one level itself, so depth - 1 arrays go inside it: depth 64 means 63
    // pairs of square brackets.
    const auto nested = [](int depth) {
        return "{\"extra\": " + std::string(static_cast<size_t>(depth - 1), '[') +
               std::string(static_cast<size_t>(depth - 1), ']') + ", \"admob_show_inter\": 0}";
    };
    EXPECT_EQ(ModelConfigGameServer::Parse(nested(ModelConfigGameServer::kMaxNesting))->admob_show_inter, 0);
    // The last text is never closed and so is not valid JSON either. The reason must still be the
    // nesting, which shows that depth is checked ahead of syntax.
    for (const std::string& text : {nested(ModelConfigGameServer::kMaxNesting + 1),
                                    "{\"a\":" + std::string(500'000, '[') + std::string(500'000, ']') + "}",
                                    std::string(500'000, '{')}) {
        std::string whyNot;
        EXPECT_FALSE(ModelConfigGameServer::Parse(text, {}, &whyNot).has_value()) << text.size();
        EXPECT_NE(whyNot.find("nested deeper than 64"), std::string::npos) << whyNot;
    }
}

TEST(ModelConfigGameServer, NestingCountsOnlyBracketsOutsideStrings) {
    // Depth is the number of brackets open at once, not the number seen: "[][][][]" has four
    // openers but never goes past 1. In the text with an escaped quote the string goes on, so its
    // brackets are plain characters and the depth is 2. After the escaped backslash the string
    // does end, and the object with two arrays makes 3.
    const struct {
        std::string_view text;
        // The answer expected for a limit of two levels.
        bool within2;
    } cases[]{
        {"{}", true},
        {"[[]]", true},
        {"[[[]]]", false},
        {"[][][][]", true},
        {R"({"a": "[[[[{{{{"})", true},
        {R"({"a": "\"[[[[", "b": []})", true},
        {R"({"a": "\\", "b": [[]]})", false},  // the string ends after an escaped backslash
        {"]]]]]]{[]}", true},                    // stray closers do not bank depth
        {"[[\"", true},                          // an unterminated string
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ModelConfigGameServer::NestingWithin(c.text, 2), c.within2) << c.text;
    }
}

}  // namespace
}  // namespace wb
