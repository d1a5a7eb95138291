/*
 * Checks the text the default log sink writes, how sinks replace one another, and that calls from
 * several threads arrive one by one. Installing a sink hands back the one before it, which the
 * tests put back when they finish, because the sink is shared by the whole process.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/Log.hpp"
#include "support/LogCapture.hpp"

namespace {

using engine::LogPriority;

TEST(LogTest, PriorityLettersAreAndroids) {
    const std::pair<LogPriority, char> table[] = {
        {LogPriority::Verbose, 'V'}, {LogPriority::Debug, 'D'}, {LogPriority::Info, 'I'},
        {LogPriority::Warn, 'W'},    {LogPriority::Error, 'E'},
    };
    for (const auto& [priority, letter] : table) {
        EXPECT_EQ(engine::logPriorityLetter(priority), letter);
    }
}

TEST(LogTest, DefaultSinkWritesOneLineToStandardError) {
    // An empty sink selects the default one; the sink it displaces is kept so that it can be put
    // back.
    engine::LogSink previous = engine::setLogSink({});
    testing::internal::CaptureStderr();
    engine::logError("textures", "cannot load picture \"x.png\": file not found");
    engine::logWarning("settings", "w");
    engine::log(LogPriority::Debug, "main", "d");
    const std::string written = testing::internal::GetCapturedStderr();
    engine::setLogSink(std::move(previous));
    EXPECT_EQ(
        written,
        "E/textures: cannot load picture \"x.png\": file not found\nW/settings: w\nD/main: d\n");
}

TEST(LogTest, SetLogSinkReturnsThePreviousOneAndEmptyRestoresTheDefault) {
    enginetest::LogCapture outer;
    {
        // The captures nest like a stack: leaving this scope must make the outer one current
        // again, or the warning below would be lost to it.
        enginetest::LogCapture inner;
        engine::logError("a", "to inner");
        ASSERT_EQ(inner.lines().size(), 1u);
    }
    engine::logWarning("b", "to outer");
    // A count of one also shows that the line sent to the inner capture did not reach this one.
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0].priority, LogPriority::Warn);
    EXPECT_EQ(outer.lines()[0].tag, "b");
    EXPECT_EQ(outer.lines()[0].text, "to outer");
}

// Decode workers log; a sink with no lock of its own must still see whole, separate calls.
TEST(LogTest, CallsFromManyThreadsReachTheSinkOneAtATime) {
    std::vector<std::string> lines;  // deliberately unguarded
    engine::LogSink previous =
        engine::setLogSink([&lines](LogPriority, std::string_view tag, std::string_view text) {
            lines.push_back(std::string(tag) + ":" + std::string(text));
        });
    constexpr int Threads = 8, LinesEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < LinesEach; ++i) {
                engine::logError("t" + std::to_string(t), std::to_string(i));
            }
        });
    }
    // All writers must have finished before the sink is swapped back and the unguarded vector is
    // read.
    for (std::thread& thread : threads) thread.join();
    engine::setLogSink(std::move(previous));

    // 8 threads with 200 lines each make 1600; a lost or torn call would show here or in the
    // parsing below.
    ASSERT_EQ(lines.size(), std::size_t{Threads * LinesEach});
    std::vector<int> next(Threads, 0);
    for (const std::string& line : lines) {
        const auto colon = line.find(':');
        // In "t3:17" the colon is at index 2, so substr(1, 1) gives thread "3" and the rest gives
        // line "17".
        const int t = std::stoi(line.substr(1, colon - 1));
        // Threads may interleave freely, but the lines of one thread must keep their order, so
        // each thread has its own counter.
        EXPECT_EQ(std::stoi(line.substr(colon + 1)), next[t]++) << line;
    }
}

}  // namespace
