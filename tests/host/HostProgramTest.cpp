// picture-match --headless as a subprocess: its events, its tree, touches, the lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSession.hpp"
#include "HostProgram.hpp"
#include "desktop/Command.hpp"
#include "support/Image.hpp"

namespace {

using hosttest::ProgramRun;
using hosttest::ScratchDir;
using tools::JsonValue;

// One frame in seconds, about 0.0167. The background test expects a step of exactly this length,
// and the play test allows two of them as slack.
constexpr double Frame = 1.0 / 60.0;

bool isEvent(const JsonValue& e, const std::string& name) { return e.text("event") == name; }

// The predicate copies the name, because it outlives this call and its parameter.
auto eventIs(std::string name) {
    return [name](const JsonValue& e) { return isEvent(e, name); };
}

// A done event names the command it answers, so this tells the end of a wait from the end of a
// tap. Scripts repeat commands, and then the search needs a start index to reach the later answer.
auto doneOf(std::string command) {
    return [command](const JsonValue& e) {
        return isEvent(e, "done") && e.text("command") == command;
    };
}

auto sceneIs(std::string screen) {
    return
        [screen](const JsonValue& e) { return isEvent(e, "scene") && e.text("screen") == screen; };
}

// Looks at the first child of the scene only. The order of the checks matters: a tree taken before
// the first frame has a null scene, and front() on an empty array is undefined.
bool isScreen(const JsonValue& tree, const std::string& type) {
    const JsonValue& children = tree["scene"]["children"];
    return children.isArray() && !children.asArray().empty() &&
           children.asArray().front().text("type") == type;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test that called this.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Where to tap to hit the picture: the centre of its world box in view pixels.
std::string tapOn(const JsonValue& tree, const std::string& picture, float windowHeight = 1136) {
    const JsonValue* node = hosttest::findPictureNode(tree["scene"], picture);
    // A missing picture still gives a line the program can read, with a point outside the view.
    // The script then runs on, and the test fails where it looks for the effect of the tap.
    if (node == nullptr) return "tap -1 -1";
    const auto& box = (*node)["box"].asArray();
    const double x = (box[0].asNumber() + box[2].asNumber()) / 2;
    // The box is left, bottom, right, top with y growing upwards, while a tap counts y from the
    // top. A box from y 100 to 200 in a view 1136 high has its centre at 150 and is tapped at 986.
    const double y = windowHeight - (box[1].asNumber() + box[3].asNumber()) / 2;
    return "tap " + std::to_string(x) + " " + std::to_string(y);
}

void expectWellFormed(const ProgramRun& run) {
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(run.badLines.empty()) << "not JSON: " << run.badLines.front();
    for (const JsonValue& e : run.events) {
        // A fatal failure here leaves only this function. The calling test is marked as failed but
        // goes on with its next statement.
        ASSERT_TRUE(e["event"].isString());
        ASSERT_TRUE(e["t"].isNumber()) << e.text("event");
        ASSERT_TRUE(e["frame"].isNumber()) << e.text("event");
    }
}

TEST(HostProgram, LaunchEventsComeInOrderAndNoFrameRunsUntilAsked) {
    ScratchDir scratch;
    const ProgramRun run = hosttest::runHeadless(scratch, "tree\nframes 1\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectWellFormed(run);

    // From here on each search starts at the index the previous one found. That proves the order
    // log, set, flush, music, where separate searches would prove only that all four are there.
    const auto entry = run.find([](const JsonValue& e) {
        return isEvent(e, "log") && e.text("tag") == "main" && e.text("priority") == "D";
    });
    ASSERT_TRUE(entry) << run.out;
    const auto set = run.find(
        [](const JsonValue& e) {
            return isEvent(e, "settings") && e.text("op") == "set" && e.text("key") == "SoundOn" &&
                   e["value"].isBool() && e["value"].asBool();
        },
        *entry);
    ASSERT_TRUE(set) << run.out;
    const auto flush = run.find(
        [](const JsonValue& e) { return isEvent(e, "settings") && e.text("op") == "flush"; }, *set);
    ASSERT_TRUE(flush) << run.out;
    const auto music = run.find(
        [](const JsonValue& e) {
            return isEvent(e, "music") && e.text("op") == "play" &&
                   e.text("file") == "MainSound.mp3" && e["loop"].asBool();
        },
        *flush);
    ASSERT_TRUE(music) << run.out;

    // Before the first frame there is no running scene yet, and no event has a frame.
    const auto tree = run.find(eventIs("tree"));
    ASSERT_TRUE(tree);
    EXPECT_GT(*tree, *music);
    EXPECT_TRUE(run.events[*tree]["scene"].isNull());
    // The range includes the tree event itself, so the answer to the script's first command also
    // carries frame 0 and time 0.
    for (std::size_t i = 0; i <= *tree; ++i) {
        EXPECT_EQ(run.events[i]["frame"].asNumber(), 0) << run.events[i].text("event");
        EXPECT_EQ(run.events[i]["t"].asNumber(), 0);
    }

    const auto scene = run.find(eventIs("scene"));
    ASSERT_TRUE(scene);
    EXPECT_GT(*scene, *tree);
    EXPECT_EQ(run.events[*scene].text("screen"), "LoadingScreen");
    EXPECT_EQ(run.events[*scene]["frame"].asNumber(), 1);
    EXPECT_EQ(run.events[*scene]["t"].asNumber(), 0);  // the first frame has no time
    // The scene event is written while the frame runs, so the answer to the frames command has to
    // come after it.
    EXPECT_TRUE(run.find(doneOf("frames"), *scene));
    EXPECT_EQ(run.events.back().text("command"), "quit");
}

// Each line is answered before the next is read, so a program can react to what it sees.
TEST(HostProgram, AnswersLineByLineAndEndsOnQuit) {
    ScratchDir scratch;
    hosttest::HeadlessSession session(scratch);
    const JsonValue before = session.tree();
    ASSERT_TRUE(before.isObject());
    EXPECT_TRUE(before["scene"].isNull());
    // The launch's events came before the first answer.
    EXPECT_TRUE(session.log().find(eventIs("music")));

    // A reply collects the events up to and including the done of its own command, which is why
    // that done is checked below as the last one.
    const hosttest::Reply frame = session.send("frames 1");
    ASSERT_TRUE(frame.isDone);
    ASSERT_EQ(frame.named("scene").size(), 1u);
    EXPECT_EQ(frame.named("scene").front().text("screen"), "LoadingScreen");
    EXPECT_EQ(frame.events.back().text("command"), "frames");
    // The same session now shows a running scene where its first tree had null: one frame was
    // enough to start it.
    EXPECT_TRUE(isScreen(session.tree(), "LoadingScreen"));

    EXPECT_TRUE(session.send("quit").isDone);
    // Nothing reads any more: the next line comes back unanswered, and the test goes on.
    EXPECT_FALSE(session.send("frames 1").isDone);
    EXPECT_EQ(session.finish(), 0) << session.errorOutput();
    EXPECT_TRUE(session.badLines().empty());
}

// One run that reaches the title screen and keeps its tree: the taps below aim with it.
class TitleScreen : public ::testing::Test {
protected:
    // Runs once for the whole suite. The loading screen ends at 2.5 s, so after 3 s the menu has
    // been up for about half a second. The tree is copied to the heap because the run and its
    // scratch folder end with this function.
    static void SetUpTestSuite() {
        ScratchDir scratch;
        ProgramRun run = hosttest::runHeadless(scratch, "wait 3\ntree\nquit\n");
        const auto tree = run.find(eventIs("tree"));
        // Without a tree event the pointer stays null, and SetUp then reports it for each test.
        if (tree) title = new JsonValue(run.events[*tree]);
    }
    static void TearDownTestSuite() {
        delete title;
        // The suite can be set up again in the same process, for example with --gtest_repeat. A
        // run that finds no tree must then meet null and not the deleted value.
        title = nullptr;
    }
    // A fatal failure in SetUp keeps the test's body from running, so the bodies may dereference
    // title without a check of their own.
    void SetUp() override { ASSERT_NE(title, nullptr) << "no tree of the title screen"; }

    static JsonValue* title;
};

JsonValue* TitleScreen::title = nullptr;

TEST_F(TitleScreen, TreeMatchesTheRunningScreen) {
    const JsonValue& scene = (*title)["scene"];
    EXPECT_EQ(scene.text("type"), "Scene");
    // Exactly one child means that the menu has taken the place of the loading screen and does not
    // lie on top of it.
    ASSERT_EQ(scene["children"].asArray().size(), 1u);
    const JsonValue& screen = scene["children"].asArray().front();
    EXPECT_EQ(screen.text("type"), "MainMenu");
    EXPECT_TRUE(screen["tag"].isNull());
    ASSERT_TRUE(screen["listener"].isObject());
    EXPECT_TRUE(screen["listener"]["enabled"].asBool());
    EXPECT_FALSE(screen["listener"]["paused"].asBool());

    std::vector<const JsonValue*> nodes;
    hosttest::flattenTree(scene, nodes);
    int stars = 0;
    // The comparison adds 1 for a star and 0 for any other node; nodes without a picture count as
    // 0 too.
    for (const JsonValue* n : nodes) stars += n->text("picture") == "Star_2.png";
    EXPECT_EQ(stars, 13);
    for (const char* picture :
         {"SPlash_BG.png", "Splash_light.png", "PLay_BT.png", "BT_More.png", "Spl_Like.png",
          "Splash_bird.png", "Splash_house.png", "Splash_perashut.png", "Splash_tiger.png"}) {
        EXPECT_NE(hosttest::findPictureNode(scene, picture), nullptr) << picture;
    }

    const JsonValue* background = hosttest::findPictureNode(scene, "SPlash_BG.png");
    // The background fills the view from 0, 0 to 640, 1136. The default window height of tapOn
    // relies on the same 1136.
    const auto& box = (*background)["box"].asArray();
    EXPECT_EQ(box[0].asNumber(), 0);
    EXPECT_EQ(box[1].asNumber(), 0);
    EXPECT_EQ(box[2].asNumber(), 640);
    EXPECT_EQ(box[3].asNumber(), 1136);
    EXPECT_EQ((*background)["opacity"].asNumber(), 255);
    EXPECT_TRUE((*background)["visible"].asBool());

    // The title waves inside a grid node; half a second after the screen came it is still
    // dropping in.
    const JsonValue* titleNode = nullptr;
    for (const JsonValue* n : nodes) {
        if (n->text("type") != "GridNode") continue;
        // The search starts at the grid node and not at the scene, so a title placed elsewhere in
        // the tree would not be found and the check after the loop would fail.
        titleNode = hosttest::findPictureNode(*n, "Title.png");
        ASSERT_FALSE((*n)["actions"].asArray().empty());
        EXPECT_EQ((*n)["actions"].asArray().front().asString(), "RepeatForever");
    }
    ASSERT_NE(titleNode, nullptr);
    // Only x is compared, since the drop is still changing the height. The JSON number is a
    // double, so it is narrowed to float before the comparison.
    EXPECT_FLOAT_EQ(static_cast<float>((*titleNode)["x"].asNumber()), 310);
    // One action is left on the picture itself, the drop; the endless wave belongs to the grid
    // node around it.
    EXPECT_EQ((*titleNode)["actions"].asArray().size(), 1u);
    const JsonValue* play = hosttest::findPictureNode(scene, "PLay_BT.png");
    EXPECT_EQ((*play)["actions"].asArray().front().asString(), "RepeatForever");
    EXPECT_TRUE((*play)["text"].isNull());
}

TEST_F(TitleScreen, TapOnMoreReachesTheHostAtOnce) {
    ScratchDir scratch;
    // The point comes from the tree of the suite's own run. That works because both runs wait the
    // same 3 s before anything else, so the button stands in the same place.
    const ProgramRun run =
        hosttest::runHeadless(scratch, "wait 3\n" + tapOn(*title, "BT_More.png") + "\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto waited = run.find(doneOf("wait"));
    ASSERT_TRUE(waited);
    const auto host = run.find(
        [](const JsonValue& e) { return isEvent(e, "host") && e.text("method") == "MoreGame"; },
        *waited);
    ASSERT_TRUE(host) << run.out;
    const auto tapped = run.find(doneOf("tap"), *waited);
    ASSERT_TRUE(tapped);
    // The host event lies between the two answers: the call is made while the tap is being
    // handled, before its done is written.
    EXPECT_LT(*host, *tapped);
    // An equal frame number shows that no frame had to run for the call to go out.
    EXPECT_EQ(run.events[*host]["frame"].asNumber(), run.events[*waited]["frame"].asNumber());
}

TEST_F(TitleScreen, TapOnPlayOpensTheLevelMapPointFourSecondsLater) {
    ScratchDir scratch;
    // The two waits surround the delay of 0.4 s: after 0.38 s the level map must not be there yet,
    // and the further 0.05 s bring the total to 0.43 s.
    const ProgramRun run = hosttest::runHeadless(
        scratch, "wait 3\n" + tapOn(*title, "PLay_BT.png") + "\nwait 0.38\nwait 0.05\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto tapped = run.find(doneOf("tap"));
    ASSERT_TRUE(tapped);
    const double tapTime = run.events[*tapped]["t"].asNumber();
    // The script also waits before the tap, so the search starts at the tap and finds the wait of
    // 0.38 s.
    const auto early = run.find(doneOf("wait"), *tapped);
    ASSERT_TRUE(early);
    const auto level = run.find(sceneIs("LevelScreen"));
    ASSERT_TRUE(level) << run.out;
    // The new screen comes after the answer to the short wait, so the tap did not open it too
    // early.
    EXPECT_GT(*level, *early);
    // The delay's clock starts with the frame after the tap.
    const double after = run.events[*level]["t"].asNumber() - tapTime;
    // The small allowance is for rounding in the summed frame times. The upper bound is 0.4 s plus
    // two frames, about 0.433 s.
    EXPECT_GE(after, 0.4 - 1e-6);
    EXPECT_LE(after, 0.4 + 2 * Frame);
}

TEST(HostProgram, BackgroundRunsNoFrameUntilForeground) {
    ScratchDir scratch;
    // The wait of 5 s and the 10 frames in the middle are sent while the program is in the
    // background. Everything after foreground checks that they left no trace.
    const ProgramRun run = hosttest::runHeadless(
        scratch,
        "frames 1\nwait 1\nbackground\nwait 5\nframes 10\nforeground\nframes 1\nframes 1\n"
        "wait 2\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto gone = run.find(doneOf("background"));
    ASSERT_TRUE(gone);
    const JsonValue& before = run.events[*gone];
    EXPECT_NEAR(before["t"].asNumber(), 1.0, 1e-5);
    // Both commands are still answered in the background, so a script does not hang, but frame
    // number and time stay where they were.
    for (const char* command : {"wait", "frames"}) {
        const auto done = run.find(doneOf(command), *gone);
        ASSERT_TRUE(done);
        EXPECT_EQ(run.events[*done]["frame"].asNumber(), before["frame"].asNumber()) << command;
        EXPECT_EQ(run.events[*done]["t"].asNumber(), before["t"].asNumber()) << command;
    }
    const auto back = run.find(doneOf("foreground"), *gone);
    ASSERT_TRUE(back);
    const auto first = run.find(doneOf("frames"), *back);
    ASSERT_TRUE(first);
    // The first frame after the return has no time: the background counted for nothing.
    EXPECT_EQ(run.events[*first]["frame"].asNumber(), before["frame"].asNumber() + 1);
    EXPECT_EQ(run.events[*first]["t"].asNumber(), before["t"].asNumber());
    // The search starts beyond the first answer, so it cannot return that same event for the
    // second command.
    const auto second = run.find(doneOf("frames"), *first + 1);
    ASSERT_TRUE(second);
    // Only the second frame after the return moves the clock, by a single step of 1/60 s.
    EXPECT_NEAR(run.events[*second]["t"].asNumber(), before["t"].asNumber() + Frame, 1e-5);
    // So the loading screen's 2.5 s end at 2.5 s of engine time.
    const auto title = run.find(sceneIs("MainMenu"));
    ASSERT_TRUE(title) << run.out;
    // The script gives 1 s before the background and a little over 2 s after it, enough to pass
    // 2.5 s. Had the 5 s in the background counted, the menu would not appear at this time.
    EXPECT_NEAR(run.events[*title]["t"].asNumber(), 2.5, 1e-5);
}

struct BadLine {
    std::string line;
    const char* message;  // a part of the error's message
};

// Two touches give "move 0 5 5 1 5 5": an id and a point for each. The ids differ, so the number
// of touches is the only thing wrong with a line that is too long.
std::string moveLine(std::size_t touches) {
    std::string line = "move";
    for (std::size_t id = 0; id < touches; ++id) line += " " + std::to_string(id) + " 5 5";
    return line;
}

// GoogleTest finds this function through the namespace of BadLine, so it has to stay beside the
// type. Failures then name the line in quotes and not the raw bytes of the struct.
void PrintTo(const BadLine& bad, std::ostream* out) { *out << '"' << bad.line << '"'; }

class HostBadInput : public ::testing::TestWithParam<BadLine> {};

// A bad line gets one error, no done, and changes nothing: the next frame is the second.
TEST_P(HostBadInput, GetsAnErrorAndChangesNothing) {
    ScratchDir scratch;
    // The bad line stands between two single frames, so any frame it ran by mistake would shift
    // the number of the second one.
    const ProgramRun run = hosttest::runHeadless(
        scratch, std::string("frames 1\n") + GetParam().line + "\nframes 1\ntree\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectWellFormed(run);
    const auto first = run.find(doneOf("frames"));
    ASSERT_TRUE(first);
    ASSERT_LT(*first + 1, run.events.size());
    // The error has to be the very next event after the first answer, and the second answer
    // follows it directly. That leaves no room for a done or another event from the bad line.
    const JsonValue& error = run.events[*first + 1];
    EXPECT_EQ(error.text("event"), "error") << run.out;
    EXPECT_NE(error.text("message").find(GetParam().message), std::string::npos)
        << error.text("message");
    const JsonValue& next = run.events[*first + 2];
    EXPECT_EQ(next.text("command"), "frames") << run.out;
    // If "frames 1.5" were cut down to 1, this would be frame 3.
    EXPECT_EQ(next["frame"].asNumber(), 2);
    EXPECT_TRUE(run.find(eventIs("tree")));
}

// Each pair becomes a test of its own. Numbers are read strictly: "1.5" is not shortened to 1, and
// "nan" and "inf" are refused although common parsers take them. 3.5e38 is a valid number but lies
// above the largest float, about 3.4e38. The touch limit comes from the program's own constant, so
// the test follows a change to it.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostBadInput,
    ::testing::Values(
        BadLine{"jump 3", "unknown command \"jump\""},
        BadLine{"frames 1.5", "\"1.5\" is not a whole number"},
        BadLine{"frames ten", "\"ten\" is not a whole number"},
        BadLine{"frames -3", "must not be negative"},
        BadLine{"frames", "frames takes one whole number"},
        BadLine{"wait soon", "\"soon\" is not a number of seconds"},
        BadLine{"wait -0.5", "must not be negative"}, BadLine{"wait nan", "is not a number"},
        // Limits: these ran for hours without reading input.
        BadLine{"frames 1000000000", "over the limit"}, BadLine{"wait 10000000", "over the limit"},
        BadLine{moveLine(host::MaxTouchesPerLine + 1), "over the limit"},
        BadLine{"tap 3.5e38 1", "x \"3.5e38\" is outside the float range"},
        BadLine{"tap 1 inf", "y \"inf\" is not a number"}, BadLine{"tap 10", "tap takes a point"},
        BadLine{"down 0 10 y", "y \"y\" is not a number"},
        BadLine{"up -1 10 10", "touch id \"-1\""}, BadLine{"tree now", "tree takes no arguments"},
        // Quotes and backslashes come back through the JSON as they were.
        BadLine{"\"quo\\ted", "unknown command \"\"quo\\ted\""}));

TEST(HostProgram, ScreenshotIntoMissingFolderIsAnErrorAndTheProgramGoesOn) {
    ScratchDir scratch;
    const auto missing = scratch / "no such folder" / "shot.png";
    const auto good = scratch / "shot.png";
    // The good screenshot comes after the failed one, so its file also proves that the failure did
    // not stop later commands.
    const ProgramRun run =
        hosttest::runHeadless(scratch, "frames 1\nscreenshot " + missing.string() +
                                           "\nscreenshot " + good.string() + "\nframes 1\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto error = run.find(eventIs("error"));
    ASSERT_TRUE(error) << run.out;
    EXPECT_NE(run.events[*error].text("message").find(missing.string()), std::string::npos);
    // The program must not create the folder to make the command succeed.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    // All five lines are answered with done, the failed screenshot too. This differs from a line
    // that cannot be read, which gets an error and no done.
    EXPECT_EQ(run.named("done").size(), 5u);
    EXPECT_EQ(testsupport::readPng(good).width, 640);
    EXPECT_EQ(run.events.back().text("command"), "quit");
}

TEST(HostProgram, ScreenshotNameWithAControlCharacterIsRefusedAndWritesNothing) {
    ScratchDir scratch;
    // This is the file a shortened name would hit. The temporary stream closes at the end of the
    // statement, so the text is on disk before the program starts.
    std::ofstream(scratch / "v") << "keep";
    std::string script = "frames 1\n";
    // The NUL once cut the name to "v": the shot went over that file, answered done.
    for (const char c : {'\0', '\x01', '\x7f'}) {
        script += "screenshot " + (scratch / "v").string();
        // Added as a single char, because std::string keeps an embedded NUL while appending a C
        // string would stop at it.
        script += c;
        script += ".png\n";
    }
    script += "quit\n";
    const ProgramRun run = hosttest::runHeadless(scratch, script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    expectWellFormed(run);
    const std::vector<JsonValue> errors = run.named("error");
    EXPECT_EQ(errors.size(), 3u) << run.out;
    for (const JsonValue& error : errors) {
        EXPECT_NE(error.text("message").find("control character"), std::string::npos)
            << error.text("message");
    }
    // Here the name itself is refused, so unlike a screenshot that fails on writing, none of the
    // three lines gets a done.
    EXPECT_FALSE(run.find(doneOf("screenshot"))) << run.out;
    EXPECT_TRUE(readFile(scratch / "v") == "keep") << "v was written over";
    // Counting the entries also catches a shot written under some other name, which the content of
    // v would not show.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator{}),
              2);  // the settings and v
}

TEST(HostProgram, MissingAssetFolderStopsWithItsName) {
    ScratchDir scratch;
    const auto assets = scratch / "no assets here";
    // The extra option has to prevail over the asset folder that runHeadless passes itself.
    const ProgramRun run =
        hosttest::runHeadless(scratch, "frames 1\nquit\n", {"--assets", assets.string()});
    EXPECT_NE(run.exitCode, 0);
    // The folder is named twice, on standard error for a person and in an error event for a
    // program that reads the output.
    EXPECT_NE(run.err.find(assets.string()), std::string::npos) << run.err;
    const auto error = run.find(eventIs("error"));
    ASSERT_TRUE(error) << run.out;
    EXPECT_NE(run.events[*error].text("message").find(assets.string()), std::string::npos);
    // The stop comes before the script is run, so not even the first command is answered, and no
    // settings file has been written either.
    EXPECT_FALSE(run.find(eventIs("done")));
    EXPECT_FALSE(std::filesystem::exists(scratch / "settings"));
}

TEST(HostProgram, CorruptSettingsFileIsReportedAndReplacedByTheNextFlush) {
    ScratchDir scratch;
    // The value "maybe" is neither true nor false, and the closing "end" line is absent as well.
    std::ofstream(scratch / "settings") << "settings 1\nSoundOn maybe\n";
    const ProgramRun run = hosttest::runHeadless(scratch, "frames 1\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto error = run.find(eventIs("error"));
    ASSERT_TRUE(error) << run.out;
    const std::string message = run.events[*error].text("message");
    EXPECT_NE(message.find((scratch / "settings").string()), std::string::npos) << message;
    EXPECT_NE(message.find("corrupt"), std::string::npos) << message;
    // The game starts all the same, and its flush writes a good store.
    EXPECT_TRUE(run.find(sceneIs("LoadingScreen"), *error));
    // The whole file is replaced: the bad value is gone, the launch has set SoundOn to true, and
    // "end" closes the list.
    EXPECT_EQ(readFile(scratch / "settings"), "settings 1\nSoundOn true\nend\n");
}

// One kind of trouble: make puts it at the settings path before the program starts, and
// expectAfter checks what is there once it has ended.
struct SettingsTrouble {
    const char* name;
    std::function<void(const std::filesystem::path& file)> make;
    std::function<void(const std::filesystem::path& file)> expectAfter;
};

// The store says what is wrong once, and the launch's flush adds nothing: one "settings"
// line in the log, which is also the one error event. The game starts all the same.
TEST(HostProgram, SettingsFileTroubleIsReportedOnceAndLosesNothing) {
    namespace fs = std::filesystem;
    // The text stops in the middle of a value. The stars_1 line is complete and has to survive;
    // SoundOn is not, and the launch sets it anew.
    const std::string cutOff = "settings 1\nstars_1 true\nSoundOn fa";
    const SettingsTrouble cases[] = {
        {"folder", [](const fs::path& file) { fs::create_directories(file / "inside"); },
         [](const fs::path& file) { EXPECT_TRUE(fs::exists(file / "inside")); }},
        {"link loop", [](const fs::path& file) { fs::create_symlink("settings", file); },
         [](const fs::path& file) {
             // The link has its own name as a relative target, so following it never ends. It must
             // still be that link afterwards, not a regular file put in its place.
             ASSERT_TRUE(fs::is_symlink(file));
             EXPECT_EQ(fs::read_symlink(file), "settings");
         }},
        {"cut off", [&](const fs::path& file) { std::ofstream(file) << cutOff; },
         [&](const fs::path& file) {
             // The complete entry is kept beside the new SoundOn, and the next check finds the old
             // text unchanged in a second file ending in ".damaged".
             EXPECT_EQ(readFile(file), "settings 1\nSoundOn true\nstars_1 true\nend\n");
             EXPECT_EQ(readFile(file.string() + ".damaged"), cutOff);
         }},
    };
    for (const SettingsTrouble& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, since a folder or link left from the previous one would get in
        // the way of make.
        ScratchDir scratch;
        c.make(scratch / "settings");
        const ProgramRun run = hosttest::runHeadless(scratch, "frames 1\nquit\n");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<std::string> lines;
        for (const JsonValue& e : run.named("log")) {
            if (e.text("tag") == "settings") lines.push_back(e.text("text"));
        }
        ASSERT_EQ(lines.size(), 1u) << run.out;
        const auto errors = run.named("error");
        ASSERT_EQ(errors.size(), 1u) << run.out;
        // The event repeats the log line with its tag in front, so the two cannot tell different
        // stories.
        EXPECT_EQ(errors[0].text("message"), "settings: " + lines[0]);
        EXPECT_NE(lines[0].find((scratch / "settings").string()), std::string::npos) << lines[0];
        EXPECT_TRUE(run.find(sceneIs("LoadingScreen")));
        c.expectAfter(scratch / "settings");
    }
}

TEST(HostProgram, SettingsLiveUnderTheUserDataDirectoryByDefault) {
    ScratchDir scratch;
    // Uses runProgram directly and gives no settings path, so the default applies. XDG_DATA_HOME
    // points into the scratch folder, which keeps the run away from the user's real data. The
    // folder picture-match does not exist yet, and quit alone is enough because the launch already
    // writes the store.
    const ProgramRun run = hosttest::runProgram(
        {hosttest::pictureMatchPath(), "--headless", "--assets", hosttest::assetDir().string()},
        "quit\n", {"XDG_DATA_HOME=" + scratch.path().string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readFile(scratch / "picture-match" / "settings"), "settings 1\nSoundOn true\nend\n");
}

TEST(HostProgram, EndOfInputEndsTheProgramLikeQuit) {
    ScratchDir scratch;
    const ProgramRun run = hosttest::runHeadless(scratch, "frames 2\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The last event belongs to the script's own command: the end of the input does not add a done
    // for a quit that was not sent.
    EXPECT_EQ(run.events.back().text("command"), "frames");
}

TEST(HostProgram, HelpStatesTheProtocolAndItsLimits) {
    const ProgramRun run = hosttest::runProgram({hosttest::pictureMatchPath(), "--help"}, "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // The limits are built from the constants of the program, so a help text that still states an
    // old number fails here.
    for (const std::string& part :
         {std::string("frames N"), "N at most " + std::to_string(host::MaxFramesPerCommand),
          "S at most " + std::to_string(host::MaxWaitSeconds),
          "at most " + std::to_string(host::MaxTouchesPerLine) + " touches",
          std::string("beyond the float range"), std::string("incomplete last line")}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part << " not in\n" << run.out;
    }
}

// "tap 320 7" is what is left of "tap 320 734" when the writer is cut off: it must not tap.
TEST(HostProgram, IncompleteLastLineIsReportedAndNotRun) {
    ScratchDir scratch;
    // The missing newline at the end is what makes the tap incomplete; the frames line before it
    // is whole and has to run.
    const std::string input = "frames 1\ntap 320 7";
    std::ofstream(scratch / "script") << input;
    // Both ways of feeding commands must treat the cut line alike. For --script the standard input
    // is left empty.
    for (const bool fromScript : {false, true}) {
        SCOPED_TRACE(fromScript ? "--script" : "standard input");
        const ProgramRun run =
            fromScript
                ? hosttest::runHeadless(scratch, "", {"--script", (scratch / "script").string()})
                : hosttest::runHeadless(scratch, input);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectWellFormed(run);
        ASSERT_TRUE(run.find(doneOf("frames"))) << run.out;
        EXPECT_FALSE(run.find(doneOf("tap"))) << run.out;
        ASSERT_EQ(run.named("error").size(), 1u) << run.out;
        // The error is the last event, so the cut line gets no done after it, and the exit code is
        // 0 all the same.
        EXPECT_EQ(run.events.back().text("event"), "error");
        EXPECT_NE(run.events.back().text("message").find("incomplete last line \"tap 320 7\""),
                  std::string::npos)
            << run.events.back().text("message");
    }
}

TEST(HostProgram, BadOptionStopsWithUsage) {
    const ProgramRun run =
        hosttest::runProgram({hosttest::pictureMatchPath(), "--window", "big"}, "");
    // The bad value is quoted after the name of its option, and the usage text goes to standard
    // error with it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--window: \"big\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

}  // namespace
