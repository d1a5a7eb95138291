// Reading protocol lines: what the good ones mean (the bad ones: HostProgramTest).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "desktop/Command.hpp"

namespace {

using host::Command;
using host::ParsedLine;

// "down 0 1 2 1 1 2 ...": `count` touches with the ids 0, 1, ...
std::string downLine(std::size_t count) {
    // The ids are all different, so the check for a repeated id can't be what refuses such a line;
    // only the number of touches matters. A count of 2 gives "down 0 1 2 1 1 2": touch 0 at (1,
    // 2), then touch 1 at (1, 2).
    std::string line = "down";
    for (std::size_t id = 0; id < count; ++id) line += " " + std::to_string(id) + " 1 2";
    return line;
}

TEST(Command, EmptyLinesAndCommentsAreNothing) {
    // The lone "\r" is what a blank line with a CRLF ending leaves once its newline is taken off;
    // readProtocolLine keeps that CR, so the parser has to ignore it.
    for (const char* line : {"", "   ", "\t", "# a note", "  # indented note", "\r"}) {
        EXPECT_EQ(host::parseCommandLine(line).status, ParsedLine::Status::Empty) << line;
    }
}

TEST(Command, NumbersAndTouchesAreRead) {
    // Blanks before, between and after the words, and a CR at the end, must not change the result.
    const ParsedLine frames = host::parseCommandLine("  frames   12 \r");
    ASSERT_EQ(frames.status, ParsedLine::Status::Command) << frames.error;
    EXPECT_EQ(frames.command.kind, Command::Kind::Frames);
    EXPECT_EQ(frames.command.frames, 12);

    const ParsedLine wait = host::parseCommandLine("wait .25");
    ASSERT_EQ(wait.status, ParsedLine::Status::Command) << wait.error;
    EXPECT_DOUBLE_EQ(wait.command.seconds, 0.25);

    // Zero is a valid count, not an error.
    const ParsedLine zero = host::parseCommandLine("frames 0");
    ASSERT_EQ(zero.status, ParsedLine::Status::Command);
    EXPECT_EQ(zero.command.frames, 0);

    // After the word the numbers go in threes, id x y: touch 0 at (10.5, 20) and touch 3 at (-4,
    // 100). Ids may skip values, and coordinates may be negative or have an exponent.
    const ParsedLine down = host::parseCommandLine("down 0 10.5 20 3 -4 1e2");
    ASSERT_EQ(down.status, ParsedLine::Status::Command) << down.error;
    EXPECT_EQ(down.command.kind, Command::Kind::Touches);
    EXPECT_EQ(down.command.phase, engine::TouchPhase::Began);
    // The size has to hold before touches[1] is read, so this is an ASSERT and stops the test.
    ASSERT_EQ(down.command.touches.size(), 2u);
    EXPECT_EQ(down.command.touches[1].id, 3);
    EXPECT_EQ(down.command.touches[0].locationInView, (engine::Vec2{10.5f, 20}));
    EXPECT_EQ(down.command.touches[1].locationInView, (engine::Vec2{-4, 100}));

    const ParsedLine cancel = host::parseCommandLine("cancel 1 2 3");
    EXPECT_EQ(cancel.command.phase, engine::TouchPhase::Cancelled);

    // A tap line gives only x and y; the parser supplies the id 0 itself.
    const ParsedLine tap = host::parseCommandLine("tap 320 734");
    ASSERT_EQ(tap.status, ParsedLine::Status::Command);
    EXPECT_EQ(tap.command.kind, Command::Kind::Tap);
    EXPECT_EQ(tap.command.touches.front().id, 0);
}

TEST(Command, ScreenshotTakesTheRestOfTheLine) {
    // The blanks around the name are dropped, but the one inside it stays, so a file name may
    // contain spaces without quotes.
    const ParsedLine shot = host::parseCommandLine("screenshot  shots/the title.png  ");
    ASSERT_EQ(shot.status, ParsedLine::Status::Command);
    EXPECT_EQ(shot.command.file, "shots/the title.png");
}

TEST(Command, ScreenshotNameWithAControlCharacterIsAnError) {
    // A NUL would cut the name the file system sees; the others make names no one can type.
    for (const char c : {'\0', '\x01', '\t', '\x1b', '\x1f', '\x7f'}) {
        // Built up in a std::string because a literal passed as const char* would end at the NUL,
        // and the parser would never see the rest.
        std::string line = "screenshot shots/v";
        line += c;
        line += ".png";
        const ParsedLine parsed = host::parseCommandLine(line);
        // The byte is printed as a number since the character itself would be unreadable in the
        // output.
        EXPECT_EQ(parsed.status, ParsedLine::Status::Error) << "byte " << int(c);
        EXPECT_NE(parsed.error.find("control character"), std::string::npos) << parsed.error;
    }
    // Bytes from 0x80 up are UTF-8 names; the line's own end may still carry a CR.
    const ParsedLine accented = host::parseCommandLine("screenshot shots/caf\xc3\xa9.png\r");
    ASSERT_EQ(accented.status, ParsedLine::Status::Command) << accented.error;
    // The expected name has lost the CR but kept both bytes of the e-acute. The dot after \xa9
    // also ends the hex escape; a hex digit there would be read as part of it.
    EXPECT_EQ(accented.command.file, "shots/caf\xc3\xa9.png");
}

TEST(Command, SameTouchTwiceInOneEventIsAnError) {
    // The two positions differ, so the repeated id 1 alone is enough for the error.
    const ParsedLine line = host::parseCommandLine("down 1 0 0 1 5 5");
    EXPECT_EQ(line.status, ParsedLine::Status::Error);
    EXPECT_NE(line.error.find("twice"), std::string::npos) << line.error;
}

TEST(Command, TouchesUpToTheLimitAreReadAndMoreAreAnError) {
    // The limit itself is still allowed; one more touch is not.
    const ParsedLine most = host::parseCommandLine(downLine(host::MaxTouchesPerLine));
    ASSERT_EQ(most.status, ParsedLine::Status::Command) << most.error;
    ASSERT_EQ(most.command.touches.size(), host::MaxTouchesPerLine);
    // downLine numbers from 0, so the last id is one less than the count. A lost or reordered last
    // touch would show here.
    EXPECT_EQ(most.command.touches.back().id, static_cast<int>(host::MaxTouchesPerLine) - 1);
    // 64000 touches took 19 s to read, each id checked against every one before it.
    for (const std::size_t count : {host::MaxTouchesPerLine + 1, std::size_t{64000}}) {
        const ParsedLine parsed = host::parseCommandLine(downLine(count));
        EXPECT_EQ(parsed.status, ParsedLine::Status::Error) << count;
        EXPECT_NE(parsed.error.find("limit of " + std::to_string(host::MaxTouchesPerLine)),
                  std::string::npos)
            << parsed.error;
    }
}

TEST(Command, NumbersAtTheEdgesOfTheFloatRangeAreRead) {
    // The largest float is about 3.4028e38, so 3.4e38 fits with little to spare, on either side of
    // zero.
    const ParsedLine edge = host::parseCommandLine("tap 3.4e38 -3.4e38");
    ASSERT_EQ(edge.status, ParsedLine::Status::Command) << edge.error;
    EXPECT_EQ(edge.command.touches.front().locationInView, (engine::Vec2{3.4e38f, -3.4e38f}));
    // Too small for a double is as good as 0, not "not a number".
    const ParsedLine tiny = host::parseCommandLine("down 0 1e-400 -0.0001e-399");
    ASSERT_EQ(tiny.status, ParsedLine::Status::Command) << tiny.error;
    EXPECT_EQ(tiny.command.touches.front().locationInView, (engine::Vec2{0, 0}));
    const ParsedLine wait = host::parseCommandLine("wait 1e-400");
    ASSERT_EQ(wait.status, ParsedLine::Status::Command) << wait.error;
    EXPECT_EQ(wait.command.seconds, 0);
}

TEST(Command, NumbersBeyondTheFloatRangeNanAndInfAreErrors) {
    // The message is only a part that the error text must contain, not the whole text.
    struct Case {
        const char* line;
        const char* message;
    };
    // 3.5e38 was turned into a float by a conversion with no defined result.
    constexpr Case Cases[] = {
        {"tap 3.5e38 1", "x \"3.5e38\" is outside the float range"},
        {"tap 1 -3.5e38", "y \"-3.5e38\" is outside the float range"},
        {"down 0 1e39 0", "outside the float range"},
        {"move 0 0 1e400", "outside the float range"},
        {"cancel 0 -1E+400 0", "outside the float range"},
        {"tap 123456789012345678901234567890123456789012 0", "outside the float range"},
        {"tap nan 1", "is not a number"},
        {"tap 1 inf", "is not a number"},
        {"up 0 -infinity 0", "is not a number"},
        {"wait inf", "is not a number"},
        {"wait 1e400", "over the limit"},
        {"wait -1e400", "must not be negative"},
        // One sign at most.
        {"tap +-5 3", "is not a number"},
        {"frames +-3", "not a whole number"},
    };
    // 1e39 fits a double but not a float, while 1e400 fits neither, and both must give the same
    // message for a coordinate. A wait reports its own limit or its sign instead, even when the
    // number is too big for a double.
    for (const Case& c : Cases) {
        const ParsedLine parsed = host::parseCommandLine(c.line);
        EXPECT_EQ(parsed.status, ParsedLine::Status::Error) << c.line;
        EXPECT_NE(parsed.error.find(c.message), std::string::npos)
            << c.line << ": " << parsed.error;
    }
}

TEST(Command, ErrorsQuoteOnlyTheStartOfALongWord) {
    const std::size_t most = host::MaxQuotedBytes;
    // Sevens serve both as a number and as plain text, so the one word can stand in every kind of
    // argument.
    const std::string word(1000, '7');
    const std::vector<std::string> lines = {
        "x" + word,  // an unknown command
        "frames 1" + word,
        "frames -1" + word,
        "wait " + word,
        "wait x" + word,
        "tap 1 -" + word,
        // The same id twice: 1 with a thousand zeros in front.
        "down " + std::string(1000, '0') + "1 1 1 " + std::string(1000, '0') + "1 2 2",
        "screenshot " + word + "\x01",
    };
    for (const std::string& line : lines) {
        const ParsedLine parsed = host::parseCommandLine(line);
        ASSERT_EQ(parsed.status, ParsedLine::Status::Error) << line.substr(0, 20);
        // A run of one more seven than the limit would mean too much was quoted. The line with the
        // repeated id holds no sevens, so for it the two checks below do the work.
        EXPECT_EQ(parsed.error.find(std::string(most + 1, '7')), std::string::npos) << parsed.error;
        EXPECT_NE(parsed.error.find("\"... (the first "), std::string::npos) << parsed.error;
        EXPECT_LT(parsed.error.size(), 200u) << parsed.error;
    }
    // Cut whole characters: an e-acute across the cut is left out, both of its bytes.
    const std::string accented = std::string(most - 1, 'a') + "\xc3\xa9" + std::string(10, 'b');
    // The e-acute takes the bytes on both sides of the cut, so the quote stops one byte short of
    // the limit. Were the limit 40, the message would say the first 39 of 51 bytes.
    const ParsedLine cut = host::parseCommandLine(accented);
    EXPECT_NE(cut.error.find("\"" + std::string(most - 1, 'a') + "\"... (the first " +
                             std::to_string(most - 1) + " of " + std::to_string(accented.size()) +
                             " bytes)"),
              std::string::npos)
        << cut.error;
}

TEST(Command, HugeCountsAreRefusedRatherThanRunForDays) {
    // Twenty nines are more than a 64-bit integer holds, whereas 1e300 is an ordinary double that
    // only the limit on waits refuses.
    EXPECT_EQ(host::parseCommandLine("frames 99999999999999999999").status,
              ParsedLine::Status::Error);
    EXPECT_EQ(host::parseCommandLine("wait 1e300").status, ParsedLine::Status::Error);
}

TEST(Command, CountsAndWaitsAreTakenUpToTheirLimitsAndNoFurther) {
    const std::string frames = std::to_string(host::MaxFramesPerCommand);
    // This relies on MaxWaitSeconds being an integer: to_string of a floating value adds decimals,
    // and the ".001" appended below would then make a malformed number.
    const std::string seconds = std::to_string(host::MaxWaitSeconds);
    const ParsedLine most = host::parseCommandLine("frames " + frames);
    ASSERT_EQ(most.status, ParsedLine::Status::Command) << most.error;
    EXPECT_EQ(most.command.frames, host::MaxFramesPerCommand);
    const ParsedLine longest = host::parseCommandLine("wait " + seconds);
    ASSERT_EQ(longest.status, ParsedLine::Status::Command) << longest.error;
    EXPECT_EQ(longest.command.seconds, host::MaxWaitSeconds);

    const std::vector<std::string> beyond = {
        "frames " + std::to_string(host::MaxFramesPerCommand + 1),
        "frames 1000000000",
        "frames 99999999999999999999",
        "wait " + seconds + ".001",
        "wait 10000000",
        "wait 1e300",
    };
    for (const std::string& line : beyond) {
        const ParsedLine parsed = host::parseCommandLine(line);
        EXPECT_EQ(parsed.status, ParsedLine::Status::Error) << line;
        // Each error has to name the limit of its own command, so the expected number depends on
        // the line's first word.
        const std::string& limit = line.starts_with("frames") ? frames : seconds;
        EXPECT_NE(parsed.error.find("limit of " + limit), std::string::npos) << parsed.error;
    }
}

TEST(Command, ALineCountsOnlyWithItsNewline) {
    // Three pieces: a full line, a blank line with a CRLF ending, and a last line cut off before
    // its newline.
    std::istringstream in("frames 1\n\r\ntap 320 7");
    std::string line;
    for (const char* expected : {"frames 1", "\r"}) {
        EXPECT_EQ(host::readProtocolLine(in, line), host::LineRead::Line);
        EXPECT_EQ(line, expected);
    }
    // "tap 320 7" could be the start of "tap 320 734" and would parse as a valid tap elsewhere, so
    // the missing newline must be reported. The text read so far is still handed over.
    EXPECT_EQ(host::readProtocolLine(in, line), host::LineRead::Incomplete);
    EXPECT_EQ(line, "tap 320 7");
    EXPECT_EQ(host::readProtocolLine(in, line), host::LineRead::End);

    std::istringstream whole("quit\n");
    EXPECT_EQ(host::readProtocolLine(whole, line), host::LineRead::Line);
    // A newline at the very end does not produce one more, empty line.
    EXPECT_EQ(host::readProtocolLine(whole, line), host::LineRead::End);
    std::istringstream empty("");
    EXPECT_EQ(host::readProtocolLine(empty, line), host::LineRead::End);
}

}  // namespace
