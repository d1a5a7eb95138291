// Screenshot files: written whole, and only ever onto the file named.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "HostProgram.hpp"
#include "sdl/PngWriter.hpp"
#include "support/Image.hpp"

namespace {

using hosttest::ScratchDir;

// Two by two: red, green / blue, white.
constexpr std::uint32_t Pixels[] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
// Bytes from one row to the next: 2 pixels of 4 bytes make 8, with no padding.
constexpr int Pitch = 2 * sizeof(std::uint32_t);

// A file that cannot be opened gives an empty string, so a lost file fails the comparison with
// "keep".
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts direct entries only; a symbolic link counts as one entry.
std::ptrdiff_t entries(const std::filesystem::path& folder) {
    return std::distance(std::filesystem::directory_iterator(folder),
                         std::filesystem::directory_iterator{});
}

TEST(PngWriter, NameWithANulIsRefusedAndTheFileBeforeItIsKept) {
    ScratchDir scratch;
    // The stream is a temporary, closed at the end of the statement, so the text is in the file
    // before writePng runs.
    std::ofstream(scratch / "v") << "keep";
    // Read as a C string, this name ends at the NUL and means v itself, the file that must
    // survive.
    std::string name = (scratch / "v").string();
    name += '\0';
    name += ".png";
    std::string error;
    EXPECT_FALSE(host::writePng(std::filesystem::path(name), 2, 2, Pixels, Pitch, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(readFile(scratch / "v") == "keep") << "v was written over";
    EXPECT_EQ(entries(scratch.path()), 1);
}

TEST(PngWriter, LinkWhereTheTemporaryWouldGoIsNotWrittenThrough) {
    ScratchDir scratch;
    std::ofstream(scratch / "victim") << "keep";
    const auto shot = scratch / "shot.png";
    // The name the temporary first tries: anyone can guess it.
    const auto planted = scratch / ("shot.png.tmp" + std::to_string(::getpid()));
    // Opening this name for writing in the ordinary way would follow the link and empty victim.
    std::filesystem::create_symlink(scratch / "victim", planted);
    std::string error;
    ASSERT_TRUE(host::writePng(shot, 2, 2, Pixels, Pitch, error)) << error;
    EXPECT_TRUE(readFile(scratch / "victim") == "keep") << "written through the link";
    EXPECT_TRUE(std::filesystem::is_symlink(planted));
    EXPECT_FALSE(std::filesystem::is_symlink(shot));
    const testsupport::Image image = testsupport::readPng(shot);
    ASSERT_EQ(image.width, 2);
    // Column 0 of row 1 is the blue pixel; swapped rows or swapped red and blue would give 0 here.
    EXPECT_EQ(image.at(0, 1).b, 255);
    EXPECT_EQ(entries(scratch.path()), 3);  // victim, the link, the shot: no temporary left
}

}  // namespace
