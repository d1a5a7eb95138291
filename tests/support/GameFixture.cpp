/*
 * Gives each game test its own asset folder and engine without writing the pictures anew. The name
 * and size tables become one map; the map yields both the PNG files, written once into a folder
 * kept for the process, and the sizes that pictureSize reports, so expected positions and files on
 * disk cannot disagree. The GameTest constructor links those files into the test's own folder and
 * then points the engine's texture cache at it. SetUp afterwards registers the Java machine and
 * empties its record of calls, so a test begins with no host calls left from an earlier one.
 */
#include "support/GameFixture.hpp"

#include <png.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "activities/ActivityScene.hpp"
#include "engine/ClassName.hpp"
#include "platform/LibraryLoad.hpp"
#include "screens/LevelScreen.hpp"
#include "support/JavaHost.hpp"

namespace gametest {

namespace {

struct PictureFixture {
    const char* name;
    int width;
    int height;
};

// The names become file names and map keys, so they must match what the screens load letter for
// letter, odd capitals and spellings included.
const PictureFixture FrontPictures[] = {
    {"lodding_screen.png", 40, 71}, {"Title.png", 200, 90},
    {"SPlash_BG.png", 40, 71},      {"Splash_light.png", 30, 50},
    {"PLay_BT.png", 180, 140},      {"BT_More.png", 120, 100},
    {"Spl_Like.png", 110, 130},     {"Splash_bird.png", 80, 60},
    {"Splash_house.png", 90, 100},  {"Splash_perashut.png", 100, 130},
    {"Splash_tiger.png", 100, 110}, {"Star_2.png", 20, 24},
    {"Level_bg.png", 40, 71},       {"Level_Icon.png", 280, 320},
    {"Level_button.png", 30, 8},    {"BT_Back.png", 100, 80},
    {"NextBtn.png", 60, 50},        {"PrivBtn.png", 60, 50},
};

constexpr int LevelObjectWidth = 12;
constexpr int LevelObjectHeight = 10;

const PictureFixture ActivityPictures[] = {
    {"Play_BG_1.png", 40, 71},     {"play_area.png", 320, 575},
    {"CloseEyeDummy.png", 30, 20}, {"CloseEye.png", 32, 22},
    {"trunk.png", 60, 80},         {"Pink_Box.png", 76, 70},
    {"Wrong_Box.png", 78, 72},     {"Right_Box.png", 74, 68},
    {"BT_setting.png", 50, 44},    {"BT_like.png", 50, 44},
    {"BT_Share.png", 50, 44},      {"BT_On_Music.png", 50, 44},
    {"BT_Off_Music.png", 50, 44},  {"BG_CompleteQuestion.png", 40, 71},
    {"PopupCircle.png", 300, 290}, {"Alert_Task.png", 270, 180},
    {"BT_Home.png", 45, 40},       {"BT_Reset.png", 46, 41},
    {"BT_Next.png", 47, 42},       {"particle_dot.png", 8, 8},
};
// Picture n of every activity; the reveal pictures of the last one differ in size.
constexpr engine::Size BigPictureSize{130, 120};
constexpr engine::Size SmallPictureSize{60, 50};
constexpr engine::Size FullPictureSize{64, 54};

// A burst of a few particles over 0.3 s, living about a second.
constexpr const char* ExplosionPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>maxParticles</key><real>12</real>
    <key>duration</key><real>0.3</real>
    <key>particleLifespan</key><real>1</real>
    <key>speed</key><real>100</real>
    <key>angleVariance</key><real>180</real>
    <key>textureFileName</key><string>particle_dot.png</string>
</dict>
</plist>
)";

// A name that appears twice keeps the size assigned last, because each table writes through
// operator[].
std::map<std::string, engine::Size> allPictureSizes() {
    std::map<std::string, engine::Size> sizes;
    for (const PictureFixture& picture : FrontPictures) {
        sizes[picture.name] = {static_cast<float>(picture.width),
                               static_cast<float>(picture.height)};
    }
    for (int n = 1; n <= LevelCardCount; ++n) {
        sizes["Level_Object_" + std::to_string(n) + ".png"] = {LevelObjectWidth, LevelObjectHeight};
    }
    for (const PictureFixture& picture : ActivityPictures) {
        sizes[picture.name] = {static_cast<float>(picture.width),
                               static_cast<float>(picture.height)};
    }
    // Each picture key gives a Big_ and a Small_ name per picture: the key FaceAnimal with n = 1
    // gives Big_FaceAnimal_1.png at 130 x 120 and Small_FaceAnimal_1.png at 60 x 50.
    for (const ActivityContent& activity : ActivityTable) {
        for (int n = 1; n <= PicturesPerActivity; ++n) {
            const std::string suffix =
                std::string(activity.pictureKey) + "_" + std::to_string(n) + ".png";
            sizes["Big_" + suffix] = BigPictureSize;
            sizes["Small_" + suffix] = SmallPictureSize;
        }
    }
    // These stand outside the loop over the activities because this set alone gets Full_ pictures
    // here. Their 64 x 54 differs from the 60 x 50 of the small ones, so a test can tell by size
    // which of the two is shown.
    for (int n = 1; n <= PicturesPerActivity; ++n) {
        sizes["Full_FaceAnimal_" + std::to_string(n) + ".png"] = FullPictureSize;
    }
    return sizes;
}

// The map is built on the first call and lives until the process ends, so references into it stay
// valid for every test.
const std::map<std::string, engine::Size>& pictureSizes() {
    static const std::map<std::string, engine::Size> sizes = allPictureSizes();
    return sizes;
}

// Every fixture file, written once per test process; each test links them into its own
// folder, which is much quicker than writing hundreds of pictures per test.
const std::filesystem::path& sharedAssets() {
    // The folder must be initialised before the files are written into it. Being static, it is
    // removed when the process exits normally, not after a single test.
    static const TempFolder folder;
    // Only the one-time initialisation matters, not the value. If writing throws, the flag stays
    // uninitialised and the next call tries again in the same folder.
    static const bool written = [] {
        for (const auto& [name, size] : pictureSizes()) {
            writePng(folder.path() / name, static_cast<int>(size.width),
                     static_cast<int>(size.height));
        }
        std::FILE* plist = std::fopen((folder.path() / "explosion_0.plist").c_str(), "wb");
        if (plist == nullptr) {
            throw std::runtime_error("cannot write the particle file");
        }
        std::fputs(ExplosionPlist, plist);
        std::fclose(plist);
        return true;
    }();
    (void)written;
    return folder.path();
}

}  // namespace

void writePng(const std::filesystem::path& file, int width, int height) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) {
        throw std::runtime_error("cannot open " + file.string());
    }
    // With null handlers libpng uses its own error handling, which prints a message and jumps back
    // to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // Rows live outside the jump's reach, so nothing leaks when libpng bails out.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4, 0xff);
    // The null test must come first, since png_jmpbuf needs a valid png. The destroy call accepts
    // null pointers, so one branch serves a failed creation as well as a later jump.
    if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(out);
        throw std::runtime_error("cannot write " + file.string());
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One opaque white row serves for the whole picture; without interlacing a single pass over
    // the rows is enough.
    for (int y = 0; y < height; ++y) {
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(out);
}

// mkdtemp replaces the six X characters in place and creates the folder, so the string must be
// writable and afterwards holds the real path.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = pattern;
}

// The overload with an error code does not throw for file system errors; an exception leaving a
// destructor would end the process. A folder that cannot be removed is left behind.
TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// An unknown name throws, so a misspelt one stops the test instead of supplying a zero size to its
// calculations.
engine::Size pictureSize(const std::string& name) {
    const auto& sizes = pictureSizes();
    const auto it = sizes.find(name);
    if (it == sizes.end()) {
        throw std::invalid_argument("no fixture picture " + name);
    }
    return it->second;
}

// Rounds up to whole frames: 0.3 s is 19.2 frames of 1/64 s and gives 20, while 0.5 s is exactly
// 32 and gets no extra frame.
int framesFor(float seconds) {
    return static_cast<int>(std::ceil(static_cast<double>(seconds) / FrameSeconds));
}

GameTest::GameTest(engine::Size window) : engine(window), clock(engine, FrameSeconds) {
    // A hard link copies no bytes but needs both folders on one file system; both lie under the
    // system's temporary directory. Deleting the test's folder removes its links and leaves the
    // shared files.
    for (const auto& entry : std::filesystem::directory_iterator(sharedAssets())) {
        std::filesystem::create_hard_link(entry.path(), assets.path() / entry.path().filename());
    }
    engine.textureCache().setAssetRoot(assets.path());
    // Background decoding is off so that what a frame shows does not depend on how soon another
    // thread finishes.
    engine.textureCache().setDecodeInBackground(false);
    engine.setSceneChangeObserver([this](engine::Scene& scene) {
        shownScreens.push_back(engine::screenNameOf(scene).value_or(""));
    });
}

// Starting the machine registers it only once per process; registering it here again gives each
// test the machine even if an earlier test set another.
void GameTest::SetUp() {
    // The front screens hide the banner through the host activity class.
    platform::setJavaVm(testsupport::javaVm());
    // The result is dropped on purpose: the Java side's record outlives a test, so older calls
    // would otherwise show up in this one.
    testsupport::takeHostCalls();
}

// Removing the name drops only this test's link. Opening the linked file for writing would empty
// the shared file and change the picture for the other tests. A name that does not exist yet is
// accepted too.
void GameTest::writePicture(const std::string& name, int width, int height) {
    // A new file, not the shared one behind the link.
    std::filesystem::remove(assets.path() / name);
    writePng(assets.path() / name, width, height);
}

// Throws std::bad_cast if the engine's player is not a recording one. An EventRecorder passes,
// since it derives from RecordingAudioPlayer.
engine::RecordingAudioPlayer& GameTest::audio() {
    return dynamic_cast<engine::RecordingAudioPlayer&>(engine.audio());
}

// The calls are copied out before the record is cleared, so the next take returns only what came
// later.
std::vector<engine::AudioCall> GameTest::takeAudioCalls() {
    std::vector<engine::AudioCall> calls = audio().calls();
    audio().clearCalls();
    return calls;
}

std::vector<std::string> GameTest::takeHostCalls() { return testsupport::takeHostCalls(); }

engine::Vec2 GameTest::toView(engine::Vec2 world) const {
    return testsupport::toView(engine, world);
}

// Sends the beginning of a touch and no end, so the finger stays down until the test ends the
// touch itself; tap sends both.
void GameTest::touchDown(engine::Vec2 world) {
    engine.handleTouches(engine::TouchPhase::Began, {{0, toView(world)}});
}

void GameTest::tap(engine::Vec2 world) { testsupport::tapAt(engine, world); }

}  // namespace gametest
