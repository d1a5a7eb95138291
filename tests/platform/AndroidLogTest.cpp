/*
 * Checks that platform::androidLog hands each line to the engine's log with its priority kept, and
 * that a line logged without a capture in place reaches standard error as priority letter, tag and
 * text.
 */
#include <gtest/gtest.h>

#include "platform/AndroidLog.hpp"
#include "support/LogCapture.hpp"

namespace {

using engine::LogPriority;

TEST(AndroidLogTest, PassesEachLineToTheEngineLogUnchanged) {
    struct Case {
        LogPriority priority;
        const char* tag;
        const char* text;
        const char* expectedTag;
        const char* expectedText;
    };
    // The last case is the one whose output differs from its input: a null tag and a null text
    // arrive as empty strings.
    const Case cases[] = {
        {LogPriority::Debug, "main", "nativeEntry", "main", "nativeEntry"},
        {LogPriority::Error, "jni", "host class x not found", "jni", "host class x not found"},
        {LogPriority::Verbose, "", "", "", ""},
        {LogPriority::Info, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of one line below covers this case alone.
        enginetest::LogCapture log;
        platform::androidLog(c.priority, c.tag, c.text);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.expectedText;
        EXPECT_EQ(lines[0].priority, c.priority);
        EXPECT_EQ(lines[0].tag, c.expectedTag);
        EXPECT_EQ(lines[0].text, c.expectedText);
    }
}

TEST(AndroidLogTest, WritesADebugLineOnStandardErrorByDefault) {
    testing::internal::CaptureStderr();
    platform::androidLog(LogPriority::Debug, "main", "nativeEntry");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D/main: nativeEntry\n");
}

}  // namespace
