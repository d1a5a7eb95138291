/*
 * Checks the replaceable source behind random32: the C library by default, a ScriptedRandom while
 * one is in scope, or a function set by hand. The source is shared by the process, so the tests
 * that replace it end by checking that the C library is back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Random.hpp"

namespace {

using platform::random32;
using platform::ScriptedRandom;

constexpr std::uint32_t HighBit = 0x80000000u;

// 64 draws from the C library: a source that left the top bit unused (a 31-bit generator)
// or repeated itself would show here, with a chance of a false alarm of about 2^-63.
void expectRealArc4random() {
    bool sawHigh = false;
    bool sawLow = false;
    const std::uint32_t first = random32();
    bool sawOther = false;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t value = random32();
        sawHigh = sawHigh || (value & HighBit) != 0;
        sawLow = sawLow || (value & HighBit) == 0;
        sawOther = sawOther || value != first;
    }
    EXPECT_TRUE(sawHigh);
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawOther);
}

TEST(RandomTest, DrawsFromTheWholeUnsigned32BitRangeByDefault) { expectRealArc4random(); }

TEST(RandomTest, ScriptedValuesComeInOrderAndStartOverAfterTheLast) {
    ScriptedRandom script({7, 0, 0xFFFFFFFFu});
    const std::uint32_t expected[] = {7, 0, 0xFFFFFFFFu, 7, 0, 0xFFFFFFFFu, 7};
    for (std::uint32_t value : expected) {
        EXPECT_EQ(random32(), value);
    }
    // The count runs on when the three values start over: seven draws give 7, not 1.
    EXPECT_EQ(script.drawCount(), 7u);
}

TEST(RandomTest, NestedScriptsRestoreTheOuterOneThenTheCLibrary) {
    {
        ScriptedRandom outer({1});
        {
            ScriptedRandom inner({2});
            EXPECT_EQ(random32(), 2u);
        }
        EXPECT_EQ(random32(), 1u);
        // The inner script's draw is not added to the outer one's count.
        EXPECT_EQ(outer.drawCount(), 1u);
    }
    expectRealArc4random();
}

TEST(RandomTest, AnEmptySourceRestoresTheCLibraryAndHandsBackThePreviousOne) {
    // The false result means that no source was set before this one.
    EXPECT_FALSE(platform::setRandomSource([] { return 5u; }));
    EXPECT_EQ(random32(), 5u);
    const platform::RandomSource previous = platform::setRandomSource({});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous(), 5u);
    expectRealArc4random();
}

TEST(RandomTest, AnEmptyScriptIsRefused) {
    // The constructor throws, so no destructor runs to restore a source; the draws below show that
    // none was left installed.
    EXPECT_THROW(ScriptedRandom({}), std::invalid_argument);
    expectRealArc4random();
}

}  // namespace
