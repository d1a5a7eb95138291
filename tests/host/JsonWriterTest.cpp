/*
 * Feeds each fresh JsonWriter through chained calls and compares str() with the exact text
 * expected, so commas, escapes and number formats are pinned to the character, and escaped strings
 * must also get through JsonValue::parse.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/JsonValue.hpp"
#include "desktop/JsonWriter.hpp"

namespace {

using host::JsonWriter;

TEST(JsonWriter, NestsWithCommasInTheRightPlaces) {
    JsonWriter json;
    json.beginObject().key("a").value(1).key("b").beginArray().value(true).null().beginObject();
    json.endObject().beginArray().endArray().endArray().key("c").value("x").endObject();
    EXPECT_EQ(json.str(), R"({"a":1,"b":[true,null,{},[]],"c":"x"})");
}

TEST(JsonWriter, EscapesWhatJsonMust) {
    struct Case {
        std::string text;
        const char* json;
    };
    // The NUL case passes its length, 5, because a std::string made from the bare literal would
    // end at the NUL and never test the escape.
    const Case cases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\nb\tc\r", R"("a\nb\tc\r")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f\x7f", R"("\u001f\u007f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},           // UTF-8 stays
        {"bad\xff\xc3", R"("bad\ufffd\ufffd")"},      // a broken byte does not break the line
        {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // no surrogates in UTF-8
    };
    for (const Case& c : cases) {
        JsonWriter json;
        json.value(c.text);
        EXPECT_EQ(json.str(), c.json);
        EXPECT_TRUE(tools::JsonValue::parse(json.str())) << json.str();
    }
}

TEST(JsonWriter, NumbersReadBackAsTheyWere) {
    JsonWriter json;
    // 0.95f must not come out widened to double, as 0.949999988; the unsigned value is 2^64 - 1,
    // too large for a signed 64-bit integer.
    json.beginArray().value(0.95f).value(0.1).value(-3).value(std::uint64_t{18446744073709551615u});
    json.value(std::numeric_limits<double>::quiet_NaN()).value(INFINITY).endArray();
    EXPECT_EQ(json.str(), "[0.95,0.1,-3,18446744073709551615,null,null]");
}

}  // namespace
