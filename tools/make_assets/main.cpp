// make-assets: writes the game's placeholder pictures, sounds, font and particle file.
//
//   make-assets [--font FILE] OUTDIR   makes every file into OUTDIR
//   make-assets --list                 prints the file names, one a line
//
// The same build always writes the same bytes. Prints nothing but errors.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "Canvas.hpp"
#include "Particles.hpp"
#include "Pictures.hpp"
#include "Png.hpp"
#include "Sounds.hpp"
#include "activities/ActivityTable.hpp"
#include "activities/PraiseCycle.hpp"

namespace fs = std::filesystem;

namespace {

using namespace assets;

// Used unless --font names another file.
constexpr const char* DefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* ParticleTexture = "particle_dot.png";

// The words a praise file says, read from its name: "thatsGreat.mp3" says "thats Great",
// "good_job_01.mp3" "good job".
std::string spokenWords(std::string_view file) {
    // A name without a dot is taken whole, because rfind then gives npos and substr accepts that
    // as "to the end".
    std::string words;
    for (char c : file.substr(0, file.rfind('.'))) {
        // Digits vanish but the separator before them has already become a space, so "good_job_01"
        // leaves "good job " and the end is trimmed below.
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        if (c == '_' || c == '-') c = ' ';
        // A capital starts a new word unless a space is there already or it is the first letter.
        // Capitals in a row are split too: "ABC" becomes "A B C".
        if (std::isupper(static_cast<unsigned char>(c)) && !words.empty() && words.back() != ' ') {
            words += ' ';
        }
        words += c;
    }
    while (!words.empty() && words.back() == ' ') words.pop_back();
    return words;
}

// One output file: its name and the function that writes it to a given path. Building an Asset
// draws and writes nothing, which keeps --list cheap. make prints its own error and returns false
// on failure, so the caller only counts.
struct Asset {
    std::string name;
    std::function<bool(const fs::path&)> make;
};

// The closure keeps copies of the name, size and painter because it runs long after this call has
// returned. The name is copied, not moved, since both the Asset and the caption need it.
Asset picture(std::string name, int width, int height, Painter paint, bool captioned = true) {
    return {name, [=](const fs::path& file) {
                Canvas canvas(width, height);
                paint(canvas);
                // Comes after painting so that the text lies on top of the picture.
                if (captioned) canvas.caption(name);
                return writePng(file, canvas);
            }};
}

// The synthesiser runs only when the file is made, so its samples exist for one file at a time.
Asset sound(std::string name, std::function<Samples()> synthesise) {
    return {std::move(name), [=](const fs::path& file) { return writeWav(file, synthesise()); }};
}

// Tries real speech first and falls back to a chime picked by variant. Missing or failing speech
// therefore does not fail the asset; only a chime that cannot be written does.
Asset speech(std::string_view name, std::string words, int variant) {
    return {std::string(name), [words = std::move(words), variant](const fs::path& file) {
                // One flag shared by the closures of all speech assets, so a missing synthesiser
                // is reported once and not for each praise file.
                static bool toldNoSynthesiser = false;
                switch (speak(words, file)) {
                    case SpeechResult::Spoken:
                        return true;
                    case SpeechResult::NoSynthesiser:
                        if (!toldNoSynthesiser) {
                            std::fprintf(stderr,
                                         "make-assets: espeak-ng not found, praise sounds are "
                                         "tones\n");
                            toldNoSynthesiser = true;
                        }
                        break;
                    case SpeechResult::Failed:
                        std::fprintf(stderr, "make-assets: espeak-ng failed on %s, using a tone\n",
                                     file.c_str());
                        break;
                }
                // Opening the file again truncates it, so nothing of a half-written speech file
                // remains in front of or behind the tone.
                return writeWav(file, makeChime(variant));
            }};
}

// Copies the source as it is, at the time the asset is made; a font path that does not exist is
// noticed only then and not when the catalogue is built.
Asset copiedFile(std::string name, fs::path source) {
    return {std::move(name), [source = std::move(source)](const fs::path& file) {
                std::error_code error;
                // Overwriting lets the tool run again into the same directory, and the error
                // argument makes a failure a return value instead of an exception.
                fs::copy_file(source, file, fs::copy_options::overwrite_existing, error);
                if (error) {
                    std::fprintf(stderr, "make-assets: cannot copy %s: %s\n", source.c_str(),
                                 error.message().c_str());
                }
                return !error;
            }};
}

Asset textFile(std::string name, std::string content) {
    return {std::move(name), [content = std::move(content)](const fs::path& file) {
                std::ofstream out(file, std::ios::binary);
                out << content;
                // Closing before the test brings out errors that appear only when the buffer is
                // flushed.
                out.close();
                if (!out) std::fprintf(stderr, "make-assets: cannot write %s\n", file.c_str());
                return static_cast<bool>(out);
            }};
}

// Every file the game loads by name.
std::vector<Asset> catalogue(const fs::path& font) {
    // The order here is the order of --list and of writing. The two numbers are width and height
    // in pixels, and symbol pictures take their colour as 0xRRGGBB.
    std::vector<Asset> all = {
        picture("lodding_screen.png", 640, 1136, gradientBackground(0x1565C0, 0x90CAF9)),
        picture("SPlash_BG.png", 640, 1136, gradientBackground(0xFF9800, 0xFFF176)),
        picture("Level_bg.png", 640, 1136, gradientBackground(0x2E7D32, 0xC5E1A5)),
        picture("Play_BG_1.png", 640, 1136, gradientBackground(0xB39DDB, 0xF8BBD0)),
        picture("Splash_light.png", 640, 1136, paintLightRays),
        picture("BG_CompleteQuestion.png", 640, 1136, paintShade),
        picture("Title.png", 560, 260, paintTitle),
        picture("PLay_BT.png", 240, 240, symbolButton(0x43A047, Symbol::Play)),
        picture("BT_More.png", 150, 150, wordButton(0xFB8C00, "More")),
        picture("Spl_Like.png", 150, 150, symbolButton(0xEC407A, Symbol::Heart)),
        picture("Splash_bird.png", 160, 120, paintBird),
        picture("Splash_house.png", 180, 200, paintHouse),
        picture("Splash_perashut.png", 200, 260, paintParachute),
        picture("Splash_tiger.png", 200, 220, paintTiger),
        picture("Star_2.png", 48, 48, paintStar),
        picture("Level_Icon.png", 290, 330, paintLevelCard),
        picture("Level_button.png", 220, 80, paintLevelPlate),
        picture("BT_Back.png", 100, 100, symbolButton(0xFB8C00, Symbol::ArrowLeft)),
        picture("NextBtn.png", 90, 90, symbolButton(0x1E88E5, Symbol::ArrowRight)),
        picture("PrivBtn.png", 90, 90, symbolButton(0x1E88E5, Symbol::ArrowLeft)),
        picture("play_area.png", 640, 1150, paintBoard),
        picture("CloseEyeDummy.png", 60, 40, paintOpenEye),
        picture("CloseEye.png", 60, 40, paintClosedEye),
        picture("trunk.png", 120, 160, paintTrunk),
        picture("Pink_Box.png", 150, 150, paintPinkBox),
        picture("Wrong_Box.png", 150, 150, paintWrongBox),
        picture("Right_Box.png", 150, 150, paintRightBox),
        picture("BT_setting.png", 100, 100, symbolButton(0x546E7A, Symbol::Gear)),
        picture("BT_like.png", 100, 100, symbolButton(0xEC407A, Symbol::Heart)),
        picture("BT_Share.png", 100, 100, symbolButton(0x1E88E5, Symbol::Share)),
        picture("BT_On_Music.png", 100, 100, symbolButton(0x43A047, Symbol::Note)),
        picture("BT_Off_Music.png", 100, 100, symbolButton(0x9E9E9E, Symbol::NoteOff)),
        picture("PopupCircle.png", 600, 600, paintRayCircle),
        picture("Alert_Task.png", 540, 360, paintPanel),
        picture("BT_Home.png", 90, 90, symbolButton(0x8E24AA, Symbol::House)),
        picture("BT_Reset.png", 90, 90, symbolButton(0xFB8C00, Symbol::Reset)),
        picture("BT_Next.png", 90, 90, symbolButton(0x43A047, Symbol::ArrowRight)),
        picture(ParticleTexture, 32, 32, paintParticleDot, false),
    };
    // Adds the pictures that depend on the activity table: one level object for each activity,
    // then a big and a small picture for each number, and reveal pictures where the activity has
    // its own.
    for (const ActivityContent& activity : ActivityTable) {
        const std::string key(activity.pictureKey);
        const int number = activity.levelNumber;
        all.push_back(picture("Level_Object_" + std::to_string(number) + ".png", 200, 200,
                              levelObject(number, key)));
        // A solved slot shows the big picture, or in some activities a reveal picture of
        // its own.
        const std::string bigPrefix = "Big_" + key + "_";
        // With key "Cat" the prefix compared is "Big_Cat_". If the activity reveals with that same
        // prefix, the big pictures already serve; adding reveals would list those names twice and
        // replace the 260 pixel files with 120 pixel ones.
        const bool ownReveal = activity.revealPrefix != bigPrefix;
        // Counts from 1 because the number is part of the file name and is also what
        // activityPicture expects.
        for (int n = 1; n <= PicturesPerActivity; ++n) {
            const std::string suffix = key + "_" + std::to_string(n) + ".png";
            all.push_back(
                picture("Big_" + suffix, 260, 260, activityPicture(key, n, PictureStyle::Plain)));
            all.push_back(
                picture("Small_" + suffix, 120, 120, activityPicture(key, n, PictureStyle::Plain)));
            if (ownReveal) {
                all.push_back(
                    picture(std::string(activity.revealPrefix) + std::to_string(n) + ".png", 120,
                            120, activityPicture(key, n, PictureStyle::Reveal)));
            }
        }
    }

    // The maker functions are handed over uncalled; sound runs them later.
    all.push_back(sound("PlayButton.mp3", makeClick));
    all.push_back(sound("Wrong_tap.wav", makeBuzz));
    all.push_back(sound("cheer_star.mp3", makeCheer));
    all.push_back(sound("TitleOFgame.mp3", makeJingle));
    all.push_back(sound("MainSound.mp3", makeLoop));
    // Each praise file once, though the cycle plays one of them twice.
    std::vector<std::string_view> praises;
    for (std::string_view file : PraiseCycle) {
        // A linear search is enough for a short list, and it keeps the order of first appearance,
        // on which the variants below depend.
        if (std::find(praises.begin(), praises.end(), file) != praises.end()) continue;
        // The count before adding serves as the variant, so the first praise gets 0, the next new
        // one 1, and a repeated file uses up no number.
        all.push_back(speech(file, spokenWords(file), static_cast<int>(praises.size())));
        praises.push_back(file);
    }

    // The name stays the same whichever font was given, as the contents come from `font`.
    all.push_back(copiedFile("Arial Bold.ttf", font));
    // Uses the same constant as the particle picture above, so the particle file and the texture
    // it names cannot drift apart.
    all.push_back(textFile("explosion_0.plist", explosionPlist(ParticleTexture)));
    return all;
}

// Returns 2 for wrong arguments, which a calling script can tell from 1 for files that could not
// be made.
int usage() {
    std::fprintf(stderr, "usage: make-assets [--font FILE] OUTDIR | make-assets --list\n");
    return 2;
}

}  // namespace

// Reads the arguments, builds the catalogue, then either prints its names or writes each file into
// the output directory.
int main(int argc, char** argv) {
    fs::path font = DefaultFont;
    fs::path outDir;
    bool listOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list") {
            listOnly = true;
        } else if (arg == "--font" && i + 1 < argc) {
            // Takes the next argument as the value and skips it. A --font at the very end has no
            // value, fails this branch and the next, and ends in the usage text.
            font = argv[++i];
        } else if (!arg.starts_with("-") && outDir.empty()) {
            outDir = arg;
        } else {
            // Reached by unknown options and by a second directory.
            return usage();
        }
    }
    const std::vector<Asset> assets = catalogue(font);
    // Comes before the directory check, since a list needs no OUTDIR; if both are given, nothing
    // is written.
    if (listOnly) {
        for (const Asset& asset : assets) std::printf("%s\n", asset.name.c_str());
        return 0;
    }
    if (outDir.empty()) return usage();

    std::error_code error;
    // Tested through error and not the return value, which is also false when the directory
    // already exists.
    fs::create_directories(outDir, error);
    if (error) {
        std::fprintf(stderr, "make-assets: cannot make %s: %s\n", outDir.c_str(),
                     error.message().c_str());
        return 1;
    }
    // A failure does not stop the loop, so one run reports every file that could not be made and
    // still writes the others.
    int failures = 0;
    for (const Asset& asset : assets) {
        if (!asset.make(outDir / asset.name)) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
