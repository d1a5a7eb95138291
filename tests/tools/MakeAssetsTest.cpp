// The asset tool against the asset directory that the build made with it. The tool's own
// --list is the one list of file names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "activities/ActivityTable.hpp"
#include "activities/PraiseCycle.hpp"
#include "activities/SlotLayouts.hpp"
#include "support/Image.hpp"

namespace fs = std::filesystem;

namespace {

using testsupport::Image;
using testsupport::readPng;

// Opening at the end makes tellg return the file's size. A file that cannot be opened gives an
// empty string and no error, so callers check the length before they index.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string bytes(in ? static_cast<std::size_t>(in.tellg()) : 0, '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Starts at the highest byte and shifts down to the lowest: the bytes 22 56 00 00 (hex) give
// 0x5622 = 22050. The cast to unsigned char keeps bytes of 0x80 and above from being
// sign-extended. The result holds at most 4 bytes, and the caller makes sure they exist.
std::uint32_t littleEndian(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
}

// The bytes 00 00 02 30 (hex) give 0x230 = 560, the width expected of Title.png below.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

struct PictureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The size in a PNG's header; zero when the file is no PNG.
PictureSize pngSize(const fs::path& file) {
    // The first 24 bytes hold the signature, the length and type of the first chunk, and then the
    // width at 16 and the height at 20. The length test comes first because substr throws when its
    // start lies beyond the end.
    const std::string bytes = readFile(file);
    if (bytes.size() < 24 || bytes.substr(1, 3) != "PNG" || bytes.substr(12, 4) != "IHDR")
        return {};
    return {bigEndian32(bytes, 16), bigEndian32(bytes, 20)};
}

// Pixels of the rows above `rows` from the bottom that differ clearly between two pictures
// of one size: the caption with the file name is left out, so what remains is drawn in.
int differingPixelsAbove(const Image& a, const Image& b, int rows) {
    // A pixel counts when its four channel differences add up to more than 96: 30 in each of red,
    // green and blue makes 90 and does not count, 33 in each makes 99 and does. The index is
    // worked out from the first picture and used for both, so callers must check that the sizes
    // agree.
    int differing = 0;
    for (int y = 0; y < a.height - rows; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 4;
            int distance = 0;
            for (std::size_t c = 0; c < 4; ++c) distance += std::abs(a.rgba[i + c] - b.rgba[i + c]);
            if (distance > 96) ++differing;
        }
    }
    return differing;
}

std::string numbered(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n) + ".png";
}

// An exit code of -1 means that the shell did not end normally or could not be run at all.
struct ToolRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the tool through the shell, with `environment` as assignments before it.
ToolRun runTool(const std::string& arguments, const fs::path& logs,
                const std::string& environment = {}) {
    // The suffix is added to the last path component, so logs for the folder fresh land beside it
    // as fresh.out and fresh.err. Inside it they would count as files made by the tool.
    const fs::path out = logs.string() + ".out";
    const fs::path err = logs.string() + ".err";
    // The tool and log paths are quoted here, but the arguments go to the shell as given, so
    // callers quote paths of their own.
    const std::string command = environment + " '" MAKE_ASSETS "' " + arguments + " >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    // system returns a wait status, not the exit code, so it has to be unpacked. It waits for the
    // command, so both logs are complete when they are read.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

bool isSound(const std::string& name) { return name.ends_with(".mp3") || name.ends_with(".wav"); }

// Checks the header the sound backend needs: RIFF, PCM 16-bit mono 22050 Hz, whole data.
void expectPcmWav(const fs::path& file) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = readFile(file);
    // Ends only this helper, not the calling test, and keeps the reads below within the bytes
    // present.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The offsets used below hold for the plain 44-byte header alone, where a 16-byte format chunk
    // is followed directly by the data chunk at 36.
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u) << "PCM";
    EXPECT_EQ(littleEndian(bytes, 22, 2), 1u) << "channels";
    EXPECT_EQ(littleEndian(bytes, 24, 4), 22050u) << "rate";
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u) << "bits";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const std::uint32_t dataBytes = littleEndian(bytes, 40, 4);
    EXPECT_GT(dataBytes, 0u);
    // The sample data must reach exactly to the end of the file: neither cut short nor followed by
    // another chunk.
    EXPECT_EQ(44u + dataBytes, bytes.size());
}

// Listing the names and making a full set of files happen once for the whole suite, since they are
// slow; the tests share the results through static members and only read them.
class MakeAssetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "make-assets-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
        const ToolRun list = runTool("--list", scratch_ / "list");
        ASSERT_EQ(list.exitCode, 0) << list.err;
        // Takes one name per newline, so text after the last newline would not become a name.
        std::size_t start = 0;
        for (std::size_t end; (end = list.out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            names_.push_back(list.out.substr(start, end - start));
        }
        fresh_ = scratch_ / "fresh";
        // The tool has to create the folder itself. A failing run is not stopped here: the exit
        // code and error output are kept and checked by the first test.
        freshRun_ = runTool("'" + fresh_.string() + "'", scratch_ / "fresh");
    }

    static void TearDownTestSuite() { fs::remove_all(scratch_); }

    static std::set<std::string> filesIn(const fs::path& dir) {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    }

    static inline fs::path scratch_;
    static inline fs::path fresh_;
    static inline ToolRun freshRun_;
    static inline std::vector<std::string> names_;
    const fs::path built_ = PM_ASSET_DIR;
};

TEST_F(MakeAssetsTest, BuildAndToolMakeExactlyTheListedFiles) {
    // Comparing whole sets catches files that are missing as well as files that are not listed.
    // The size comparison is needed too, because a set hides a repeated name.
    const std::set<std::string> listed(names_.begin(), names_.end());
    EXPECT_EQ(listed.size(), names_.size()) << "a name is listed twice";
    EXPECT_GT(listed.size(), 300u);
    EXPECT_EQ(freshRun_.exitCode, 0) << freshRun_.err;
    EXPECT_EQ(freshRun_.out, "") << "the tool prints nothing but errors";
    EXPECT_EQ(filesIn(fresh_), listed);
    EXPECT_EQ(filesIn(built_), listed);
}

// The names the game's sources spell out, and those it makes from its tables.
TEST_F(MakeAssetsTest, MakesEveryFileTheGameNames) {
    const std::set<std::string> listed(names_.begin(), names_.end());
    // Excluding % skips names built from a format, such as a literal with %d in it, and excluding
    // the newline keeps a match on one line. Group 1 is the name without its quotes.
    const std::regex literal(R"re("([^"%\n]+\.(png|mp3|wav|plist|ttf))")re");
    int literals = 0;
    for (const char* folder : {"activities", "app", "screens"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(PM_SOURCE_DIR) / folder)) {
            const std::string source = readFile(entry.path());
            for (std::sregex_iterator it(source.begin(), source.end(), literal), end; it != end;
                 ++it) {
                ++literals;
                EXPECT_TRUE(listed.contains((*it)[1])) << (*it)[1] << " in " << entry.path();
            }
        }
    }
    // Without this count the test would pass if the pattern or the folders matched nothing.
    EXPECT_GT(literals, 40);

    for (const ActivityContent& activity : ActivityTable) {
        const std::string key(activity.pictureKey);
        SCOPED_TRACE(key);
        EXPECT_TRUE(listed.contains(numbered("Level_Object_", activity.levelNumber)));
        for (int n = 1; n <= PicturesPerActivity; ++n) {
            EXPECT_TRUE(listed.contains(numbered("Big_" + key + "_", n))) << n;
            EXPECT_TRUE(listed.contains(numbered("Small_" + key + "_", n))) << n;
            EXPECT_TRUE(listed.contains(numbered(activity.revealPrefix, n))) << n;
        }
    }
    for (std::string_view praise : PraiseCycle) {
        EXPECT_TRUE(listed.contains(std::string(praise))) << praise;
    }
}

// Picture n of one activity against picture n of another and against its own reveal: what
// tells them apart is drawn into the picture, not only written in its caption.
TEST_F(MakeAssetsTest, ActivityPicturesShowTheirActivityAndRevealsLookOtherwise) {
    constexpr int CaptionRows = 24;  // two lines of small print on a plate
    for (int n = 1; n <= PicturesPerActivity; ++n) {
        SCOPED_TRACE(n);
        // The first activity is the reference for all the others; two activities that are both
        // different from it are not compared with each other.
        const std::string first(ActivityTable.front().pictureKey);
        for (const char* prefix : {"Small_", "Big_"}) {
            const Image ofFirst = readPng(built_ / numbered(prefix + first + "_", n));
            ASSERT_GT(ofFirst.width, 0);
            for (const ActivityContent& other : ActivityTable) {
                if (other.pictureKey == first) continue;
                const std::string name = numbered(prefix + std::string(other.pictureKey) + "_", n);
                const Image picture = readPng(built_ / name);
                // Equal widths are required before the pixel comparison, which uses one index for
                // both pictures.
                ASSERT_EQ(picture.width, ofFirst.width) << name;
                EXPECT_GT(differingPixelsAbove(ofFirst, picture, CaptionRows), 40) << name;
            }
        }
        for (const ActivityContent& activity : ActivityTable) {
            const std::string key(activity.pictureKey);
            // An activity that reveals its own big picture has no separate reveal picture to
            // compare with the small one.
            if (activity.revealPrefix == "Big_" + key + "_") continue;
            const Image small = readPng(built_ / numbered("Small_" + key + "_", n));
            const Image reveal = readPng(built_ / numbered(activity.revealPrefix, n));
            ASSERT_EQ(reveal.width, small.width) << activity.revealPrefix;
            ASSERT_EQ(reveal.height, small.height) << activity.revealPrefix;
            // More than half of the area above the caption must differ: at 120 x 120 that is more
            // than 120 * 96 / 2 = 5760 pixels.
            EXPECT_GT(differingPixelsAbove(small, reveal, CaptionRows),
                      small.width * (small.height - CaptionRows) / 2)
                << activity.revealPrefix;
        }
    }
}

// At every layout, the slots' pictures at their board points, at the sizes the tool makes
// them, keep clear of one another and of the target picture.
TEST_F(MakeAssetsTest, SlotPicturesOverlapNothingAtAnyLayout) {
    PictureSize slot;
    PictureSize target;
    // Width and height grow separately, so the result may be larger than any one picture: 100 x
    // 120 and 110 x 90 give 110 x 120. If boxes of that size keep apart, the real pictures do too.
    const auto widen = [](PictureSize& size, const fs::path& file) {
        const PictureSize found = pngSize(file);
        EXPECT_GT(found.width, 0u) << file;
        size.width = std::max(size.width, found.width);
        size.height = std::max(size.height, found.height);
    };
    for (const char* box : {"Pink_Box.png", "Wrong_Box.png", "Right_Box.png"}) {
        widen(slot, built_ / box);
    }
    for (const ActivityContent& activity : ActivityTable) {
        for (int n = 1; n <= PicturesPerActivity; ++n) {
            const std::string suffix = std::string(activity.pictureKey) + "_" + std::to_string(n);
            widen(slot, built_ / ("Small_" + suffix + ".png"));
            widen(target, built_ / ("Big_" + suffix + ".png"));
        }
    }
    // An unreadable picture measures zero, and boxes of no size would never overlap, so the check
    // below would prove nothing.
    ASSERT_GT(slot.height, 0u);
    ASSERT_GT(target.height, 0u);

    // Both are centred on their points.
    const auto overlap = [](IntPoint a, PictureSize sa, IntPoint b, PictureSize sb) {
        // Two centred boxes overlap when, on both axes, twice the distance of their centres is
        // less than the sum of their sizes. With widths of 120, centres 110 apart give 220 < 240
        // and overlap on that axis; at 120 apart the edges only touch, which is allowed. The cast
        // avoids comparing a signed with an unsigned number.
        return 2 * std::abs(a.x - b.x) < static_cast<std::int64_t>(sa.width + sb.width) &&
               2 * std::abs(a.y - b.y) < static_cast<std::int64_t>(sa.height + sb.height);
    };
    for (int row = 1; row <= SlotLayoutCount; ++row) {
        const std::string_view layout = SlotLayouts[static_cast<std::size_t>(row - 1)];
        // A point used twice would lower the number of different letters below SlotCount.
        ASSERT_EQ(std::set<char>(layout.begin(), layout.end()).size(), std::size_t{SlotCount})
            << "layout " << row << " uses a point twice";
        for (int k = 0; k < SlotCount; ++k) {
            // A layout names its points by letter, so A is index 0 and C is index 2; the position
            // in the layout is the slot.
            const IntPoint p = SlotPoints[static_cast<std::size_t>(layout[k] - 'A')];
            EXPECT_FALSE(overlap(p, slot, TargetPoint, target))
                << "layout " << row << ": slot " << k + 1 << " under the target";
            // Starting at k + 1 tests each pair once and never a slot against itself.
            for (int l = k + 1; l < SlotCount; ++l) {
                const IntPoint q = SlotPoints[static_cast<std::size_t>(layout[l] - 'A')];
                EXPECT_FALSE(overlap(p, slot, q, slot))
                    << "layout " << row << ": slots " << k + 1 << " and " << l + 1;
            }
        }
    }
}

TEST_F(MakeAssetsTest, EveryFileIsTheSameBytesAsTheBuildMade) {
    for (const std::string& name : names_) {
        // The comparison stands inside EXPECT_TRUE so that a failure prints the file's name and
        // not two whole binary files.
        EXPECT_TRUE(readFile(fresh_ / name) == readFile(built_ / name)) << name;
    }
}

TEST_F(MakeAssetsTest, PicturesHaveTheirSizes) {
    struct Size {
        const char* name;
        std::uint32_t width;
        std::uint32_t height;
    };
    const Size sizes[] = {{"Title.png", 560, 260},          {"PLay_BT.png", 240, 240},
                          {"Level_Icon.png", 290, 330},     {"play_area.png", 640, 1150},
                          {"Star_2.png", 48, 48},           {"Big_FaceAnimal_8.png", 260, 260},
                          {"Small_Friute_1.png", 120, 120}, {"Full_FaceAnimal_1.png", 120, 120}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(size.name);
        const std::string bytes = readFile(built_ / size.name);
        // Stops the test before substr or the reads at 16 and 20 could go past the end of a short
        // or missing file.
        ASSERT_GE(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(bigEndian32(bytes, 16), size.width);
        EXPECT_EQ(bigEndian32(bytes, 20), size.height);
    }
}

TEST_F(MakeAssetsTest, SoundsArePcmWavWhateverTheirEnding) {
    int sounds = 0;
    for (const std::string& name : names_) {
        if (!isSound(name)) continue;
        ++sounds;
        // Names ending in .mp3 go through the same check, so their content must be WAV data as
        // well.
        expectPcmWav(built_ / name);
    }
    EXPECT_GT(sounds, 0);
}

TEST_F(MakeAssetsTest, MusicLoopsWithoutAJump) {
    const std::string bytes = readFile(built_ / "MainSound.mp3");
    // Guarantees at least two whole samples after the header, so that front and back exist and
    // there is a step between neighbours to measure.
    ASSERT_GT(bytes.size(), 44u + 4);
    std::vector<int> samples;
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        // The cast to 16 bits restores the sign: 0xffff is read as 65535 and becomes -1.
        samples.push_back(static_cast<std::int16_t>(littleEndian(bytes, at, 2)));
    }
    int steepest = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        steepest = std::max(steepest, std::abs(samples[i] - samples[i - 1]));
    }
    // When the music repeats, the last sample is followed by the first. That step may be no larger
    // than the largest step between neighbours within the piece, so the seam stands out no more
    // than the sound itself.
    EXPECT_LE(std::abs(samples.front() - samples.back()), steepest);
    // At 22050 samples a second this asks for at least 2 seconds.
    EXPECT_GE(samples.size(), 2u * 22050) << "a loop of a few seconds";
}

TEST_F(MakeAssetsTest, ParticleFileNamesItsTexture) {
    const std::string xml = readFile(built_ / "explosion_0.plist");
    std::map<std::string, std::string> values;
    // Pairs each key with the simple value right after it; a key followed by another kind of
    // element is passed over.
    const std::regex entry(R"(<key>([^<]+)</key>\s*<(?:real|integer|string)>([^<]*)<)");
    for (std::sregex_iterator it(xml.begin(), xml.end(), entry), end; it != end; ++it) {
        values[(*it)[1]] = (*it)[2];
    }
    ASSERT_TRUE(values.contains("textureFileName"));
    EXPECT_TRUE(fs::exists(built_ / values["textureFileName"])) << values["textureFileName"];
    // Values are compared as text, so 60.0 would fail although it is the same number.
    EXPECT_EQ(values["maxParticles"], "60");
    EXPECT_EQ(values["duration"], "0.3");
    EXPECT_EQ(values["particleLifespan"], "1");
}

TEST_F(MakeAssetsTest, WithoutEspeakPraiseIsAToneAndSaidOnce) {
    const fs::path dir = scratch_ / "quiet";
    // The assignment holds for this one command, so programs looked up by name are not found while
    // the tool itself is started as usual.
    const ToolRun run = runTool("'" + dir.string() + "'", scratch_ / "quiet", "PATH=/nonexistent");
    EXPECT_EQ(run.exitCode, 0);
    // Exactly one line of error output is expected for the whole run, not one for each praise
    // sound.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("espeak-ng"), std::string::npos) << run.err;
    // The fallback must leave the set of files unchanged, and the loop below checks that each
    // sound still has the required format.
    EXPECT_EQ(filesIn(dir), filesIn(fresh_));
    for (const std::string& name : names_) {
        if (isSound(name)) expectPcmWav(dir / name);
    }
}

}  // namespace
