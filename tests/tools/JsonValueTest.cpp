// The JSON reader that the monkey and the host's tests read picture-match's events with.
#include <gtest/gtest.h>

#include <string>

#include "common/JsonValue.hpp"

namespace {

using tools::JsonValue;

TEST(JsonValue, ReadsAnEventWithItsTree) {
    // Raw strings hand the backslashes to the parser unchanged. The blanks at both ends check that
    // space around the value is accepted.
    const auto event = JsonValue::parse(
        R"( {"event":"tree","t":1.5,"frame":96,"scene":{"children":[{"box":[0,-1,2e1,3.25],)"
        R"("visible":false},{"picture":"a\"b\\c\/d\n"}]},"none":null,"on":true} )");
    ASSERT_TRUE(event);
    ASSERT_TRUE(event->isObject());
    EXPECT_EQ(event->text("event"), "tree");
    EXPECT_EQ((*event)["t"].asNumber(), 1.5);
    EXPECT_EQ((*event)["frame"].asNumber(), 96);
    // A key holding null and a missing key both read as null through operator[]; only has tells
    // them apart.
    EXPECT_TRUE(event->has("none"));
    EXPECT_TRUE((*event)["none"].isNull());
    EXPECT_TRUE((*event)["on"].asBool());
    EXPECT_FALSE(event->has("off"));
    EXPECT_TRUE((*event)["off"].isNull());
    // The number 1.5 is not turned into text: text gives an empty string for a value of another
    // type.
    EXPECT_EQ(event->text("t"), "") << "no string";

    const JsonValue::Array& children = (*event)["scene"]["children"].asArray();
    ASSERT_EQ(children.size(), 2u);
    const JsonValue::Array& box = children[0]["box"].asArray();
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0].asNumber(), 0);
    EXPECT_EQ(box[1].asNumber(), -1);
    EXPECT_EQ(box[2].asNumber(), 20);
    EXPECT_EQ(box[3].asNumber(), 3.25);
    EXPECT_FALSE(children[0]["visible"].asBool());
    EXPECT_EQ(children[1].text("picture"), "a\"b\\c/d\n");
}

TEST(JsonValue, DecodesUnicodeEscapesToUtf8) {
    // The surrogate pair combines as 0x10000 + 0x3d * 0x400 + 0x200 = 0x1f600, which takes four
    // bytes in UTF-8. A lone 0xd800 is encoded in three bytes like any other value of its range.
    const struct {
        const char* json;
        std::string text;
    } cases[] = {
        {R"("\u0041\u00e9\u20ac")", "A\xc3\xa9\xe2\x82\xac"},
        {R"("\ufffd")", "\xef\xbf\xbd"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},  // a surrogate pair is one code point
        {R"("\ud800x")", "\xed\xa0\x80x"},          // a lone high surrogate stays as it is
    };
    for (const auto& c : cases) {
        const auto value = JsonValue::parse(c.json);
        // The assertion ends the test before an empty result could be dereferenced.
        ASSERT_TRUE(value && value->isString()) << c.json;
        EXPECT_EQ(value->asString(), c.text) << c.json;
    }
}

// The text must be one complete value and nothing else. A high surrogate followed by another
// escape that is no low surrogate is refused, although the previous test accepts one followed by a
// plain character.
TEST(JsonValue, RefusesWhatIsNotOneValue) {
    const std::string refused[] = {
        "",
        "   ",
        "{",
        "[1,]",
        R"({"a":1,})",
        R"({"a" 1})",
        R"({a:1})",
        "[1 2]",
        "1 2",
        "tru",
        "nul",
        "\"open",
        "\"tab\there\"",  // control characters must be escaped
        R"("\x")",
        R"("\u12")",
        R"("\ud800\u0041")",  // a high surrogate whose partner is no low one
        R"({"a":1,"a":2})",   // a key named twice
    };
    for (const std::string& text : refused) {
        EXPECT_FALSE(JsonValue::parse(text)) << text;
    }
}

TEST(JsonValue, ReadsTheNestingOfATreeAndRefusesAnyDeeperWithoutRunningOutOfStack) {
    // The brackets balance at any depth, so the refusal of 100000 levels can only come from the
    // depth. The exact limit is not fixed here, only that it lies between the two.
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(JsonValue::parse(nested(200)));
    EXPECT_FALSE(JsonValue::parse(nested(100000)));
}

}  // namespace
