/*
 * Feeds small XML property lists to the parser, from memory and from files, and checks which keys
 * survive and as which kind of value. The in-memory tests state a dict body and query the result;
 * the file tests write bytes into a folder of their own and load them. A failure is judged by two
 * things together, an empty optional and the log lines recorded meanwhile, so the LogCapture has
 * to be made before the call under test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/PropertyList.hpp"
#include "support/LogCapture.hpp"

namespace {

namespace fs = std::filesystem;

// Wraps key and value elements in an XML declaration, a DOCTYPE and the top-level dict. The body
// goes in verbatim: special characters have to be escaped already, and malformed pairs reach the
// parser unchanged, which the tests of odd input rely on.
std::string plist(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist SYSTEM \"plist.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           dictBody + "</dict>\n</plist>\n";
}

TEST(PropertyListTest, ReadsNumbersAndStringsOfTheTopLevelDict) {
    const std::string xml = plist(
        "  <key>duration</key><real>1.5</real>\n"
        "  <key>angleVariance</key><real> -12.25 </real>\n"
        "  <key>tiny</key><real>2.5e-3</real>\n"
        "  <key>maxParticles</key><integer>120</integer>\n"
        "  <key>negative</key><integer>-3</integer>\n"
        "  <key>blendAdditive</key><true/>\n"
        "  <key>rotationIsDir</key><false/>\n"
        "  <key>textureFileName</key><string>star.png</string>\n"
        "  <key>escaped</key><string>a &amp; b</string>\n"
        "  <key>blank</key><string></string>\n");
    enginetest::LogCapture log;
    const auto list = engine::PropertyList::parse(xml, "burst.plist");
    ASSERT_TRUE(list.has_value());
    EXPECT_FLOAT_EQ(list->number("duration"), 1.5f);
    // The text has a blank on both sides of the number, which must not stop it from being read.
    EXPECT_FLOAT_EQ(list->number("angleVariance"), -12.25f);
    EXPECT_FLOAT_EQ(list->number("tiny"), 0.0025f);
    EXPECT_FLOAT_EQ(list->number("maxParticles"), 120.0f);
    EXPECT_FLOAT_EQ(list->number("negative"), -3.0f);
    // The true and false elements read back as the numbers 1 and 0. The has() check covers the
    // false one as well, since a 0 might also come from a default.
    EXPECT_FLOAT_EQ(list->number("blendAdditive"), 1.0f);
    EXPECT_FLOAT_EQ(list->number("rotationIsDir"), 0.0f);
    EXPECT_TRUE(list->has("rotationIsDir"));
    EXPECT_EQ(list->string("textureFileName"), "star.png");
    EXPECT_EQ(list->string("escaped"), "a & b");
    EXPECT_TRUE(list->has("blank"));
    // With a non-empty default passed, "" can come only from the stored empty string.
    EXPECT_EQ(list->string("blank", "default"), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST(PropertyListTest, AbsentKeysAndKeysOfTheOtherKindGiveTheDefault) {
    const auto list = engine::PropertyList::parse(
        plist("<key>speed</key><real>4</real><key>name</key><string>7</string>"), "x.plist");
    ASSERT_TRUE(list.has_value());
    EXPECT_FALSE(list->has("absent"));
    EXPECT_FLOAT_EQ(list->number("absent", 9.5f), 9.5f);
    EXPECT_EQ(list->string("absent", "none"), "none");
    // Neither kind is converted to the other: "speed" is a number and has no string form, and
    // "name" holds the string "7", which still does not count as a number.
    EXPECT_EQ(list->string("speed", "none"), "none");
    EXPECT_FLOAT_EQ(list->number("name", -1.0f), -1.0f);
}

TEST(PropertyListTest, FindNumberGivesTheValueBeforeAnyNarrowing) {
    const auto list = engine::PropertyList::parse(
        plist("<key>huge</key><real>1e300</real><key>big</key><integer>9007199254740993</integer>"
              "<key>nan</key><real>nan</real><key>name</key><string>7</string>"),
        "wide.plist");
    ASSERT_TRUE(list.has_value());
    // 1e300 is far beyond the largest float, about 3.4e38, so it comes back intact only as a
    // double.
    EXPECT_EQ(list->findNumber("huge"), 1e300);
    // The integer is 2^53 + 1, midway between the doubles 2^53 and 2^53 + 2; the tie goes to the
    // even one, 2^53.
    EXPECT_EQ(list->findNumber("big"), 9007199254740992.0);  // the double nearest
    // NaN is unequal even to itself, so it is tested with isnan once a value is known to be there.
    ASSERT_TRUE(list->findNumber("nan").has_value());
    EXPECT_TRUE(std::isnan(*list->findNumber("nan")));
    EXPECT_EQ(list->findNumber("name"), std::nullopt);
    EXPECT_EQ(list->findNumber("absent"), std::nullopt);
}

TEST(PropertyListTest, NestedContainersAreSkippedWithTheirKey) {
    const auto list = engine::PropertyList::parse(
        plist("<key>before</key><real>1</real>\n"
              "<key>nested</key><dict><key>inner</key><real>2</real>"
              "<key>deeper</key><dict><key>x</key><real>5</real></dict></dict>\n"
              "<key>list</key><array><real>3</real><string>s</string></array>\n"
              "<key>after</key><real>4</real>\n"),
        "nested.plist");
    ASSERT_TRUE(list.has_value());
    EXPECT_FLOAT_EQ(list->number("before"), 1.0f);
    EXPECT_FLOAT_EQ(list->number("after"), 4.0f);
    // Keys inside a container must not leak into the top level, and the container's own key goes
    // with it. Finding "after" shows that reading resumes behind the nested parts.
    for (const char* skipped : {"nested", "inner", "deeper", "x", "list"}) {
        EXPECT_FALSE(list->has(skipped)) << skipped;
    }
}

TEST(PropertyListTest, UnreadableValuesAreLeftOutAndARepeatedKeyKeepsItsLastValue) {
    const auto list = engine::PropertyList::parse(
        plist("<key>word</key><real>fast</real>\n"
              "<key>half</key><integer>3.5</integer>\n"
              "<key>empty</key><real/>\n"
              "<key>twice</key><real>1</real><key>twice</key><string>two</string>\n"
              "<key>dangling</key>"),
        "odd.plist");
    ASSERT_TRUE(list.has_value());
    // A bad value costs its own key and not the whole list. 3.5 as an integer is left out rather
    // than cut to 3, and a last key with nothing behind it is dropped.
    for (const char* absent : {"word", "half", "empty", "dangling"}) {
        EXPECT_FALSE(list->has(absent)) << absent;
    }
    EXPECT_EQ(list->string("twice"), "two");
    // The later string replaced the earlier real altogether, so the 1 is gone and the default
    // comes back.
    EXPECT_FLOAT_EQ(list->number("twice", -1.0f), -1.0f);
}

// Gives the file tests a folder named after the process id, so that test programs running side by
// side do not share one. Tests of one process use the same path in turn, which works because
// TearDown removes it.
class PropertyListFileTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("plist-test-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = folder_ / name;
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are in the file before its path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    fs::path folder_;
};

TEST_F(PropertyListFileTest, LoadsAFile) {
    const fs::path file = write("good.plist", plist("<key>duration</key><real>-1</real>"));
    const auto list = engine::PropertyList::load(file);
    ASSERT_TRUE(list.has_value());
    EXPECT_FLOAT_EQ(list->number("duration"), -1.0f);
}

TEST_F(PropertyListFileTest, FailuresGiveNulloptAndOneErrorLineNamingTheFile) {
    // The first three are not well-formed XML; the last three are, but have no dict directly under
    // a plist root.
    const std::pair<const char*, const char*> cases[] = {
        {"not XML", "\x89PNG\r\n\x1a\n not at all <xml"},
        {"empty", ""},
        {"cut off", "<?xml version=\"1.0\"?><plist><dict><key>a</key><real>1</re"},
        {"other root", "<?xml version=\"1.0\"?><config><dict></dict></config>"},
        {"array at the top", "<plist version=\"1.0\"><array><real>1</real></array></plist>"},
        {"no dict", "<plist version=\"1.0\"></plist>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const fs::path file = write(std::string(name) + ".plist", bytes);
        // Made anew for each case, so the count below covers one load.
        enginetest::LogCapture log;
        EXPECT_FALSE(engine::PropertyList::load(file).has_value());
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
        EXPECT_EQ(lines[0].tag, "plist");
        EXPECT_NE(lines[0].text.find("\"" + file.string() + "\""), std::string::npos)
            << lines[0].text;
    }
}

TEST_F(PropertyListFileTest, MissingFileGivesNulloptAndOneErrorLine) {
    const fs::path file = folder_ / "absent.plist";
    enginetest::LogCapture log;
    EXPECT_FALSE(engine::PropertyList::load(file).has_value());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "cannot load property list \"" + file.string() + "\": file not found");
}

}  // namespace
