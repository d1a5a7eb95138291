// The activity screens through picture-match --headless, played as a child plays them: the
// test reads the tree, taps the small picture that matches the target, and goes on from
// the completion popup. Whatever target the game draws, the test reacts to it.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "HeadlessSession.hpp"

namespace {

using hosttest::HeadlessSession;
using hosttest::Reply;
using hosttest::ScratchDir;
using tools::JsonValue;

struct Activity {
    const char* className;   // what the scene event and the tree call the screen
    const char* pictureKey;  // "Small_" / "Big_" + key + "_" + n + ".png"
};

// In level order: card 1 opens the first, each popup's Next the one after it.
constexpr Activity Activities[] = {
    {"PlayArea", "Friute"},      {"Alphabets", "Alphbt"},  {"Animals", "Animl"},
    {"BirdScene", "BirdShape"},  {"CarScene", "CarColor"}, {"Electronics", "Electonc"},
    {"Elephant", "Elephnt"},     {"Vehicals", "Vehcl"},    {"IceCreme", "Choko"},
    {"SeeAnimal", "SeeAnml"},    {"Numbers", "Numbr"},     {"SeeBirds", "SeeBird"},
    {"SmileFruite", "SmilFrut"}, {"TometoScene", "Tomto"}, {"ToyScene", "Toy"},
    {"Vegetable", "Vgtbl"},      {"SmallBig", "SmlBig"},   {"FaceAnimals", "FaceAnimal"},
};
constexpr int Slots = 8;

std::string numbered(const std::string& prefix, const std::string& key, int n) {
    return prefix + key + "_" + std::to_string(n) + ".png";
}

// The picture that a solved slot shows in place of its small picture.
std::string revealOf(const Activity& activity, int n) {
    const std::string key = activity.pictureKey;
    return key == "FaceAnimal" ? numbered("Full_", key, n) : numbered("Big_", key, n);
}

const JsonValue& childrenOf(const JsonValue& node) { return node["children"]; }

// The screen layer: the running scene's one child.
const JsonValue& screenOf(const JsonValue& scene) {
    static const JsonValue none;
    const JsonValue& children = childrenOf(scene);
    return children.isArray() && !children.asArray().empty() ? children.asArray().front() : none;
}

bool isScreen(const JsonValue& scene, const std::string& type) {
    return screenOf(scene).text("type") == type;
}

// The screen's own listener is on and not paused: a touch reaches the screen.
bool isInputOn(const JsonValue& scene) {
    const JsonValue& listener = screenOf(scene)["listener"];
    return listener.isObject() && listener["enabled"].asBool() && !listener["paused"].asBool();
}

bool isVisible(const JsonValue* node) { return node != nullptr && (*node)["visible"].asBool(); }

// The parts of an activity board in a tree; [k] is slot k, 1 to 8.
struct Board {
    const JsonValue* bigPicture = nullptr;
    std::array<const JsonValue*, Slots + 1> small{};
    std::array<const JsonValue*, Slots + 1> pink{};
    std::array<const JsonValue*, Slots + 1> tick{};

    // The number n of the target "Big_<key>_<n>.png"; 0 when it shows no such name.
    int targetNumber() const {
        const std::string name = bigPicture->text("picture");
        const std::size_t underscore = name.rfind('_');
        if (underscore == std::string::npos) return 0;
        const int n = std::atoi(name.c_str() + underscore + 1);
        return n >= 1 && n <= Slots ? n : 0;
    }
    bool isSolved(int k) const { return !isVisible(pink[k]); }
};

// The board's children in drawing order: the target stands at its board point, and slot k
// is the k-th of each kind (pink boxes z 1, small pictures z 3, tick frames z 5), as added.
std::optional<Board> readBoard(const JsonValue& scene) {
    const JsonValue* board = hosttest::findPictureNode(scene, "play_area.png");
    if (board == nullptr) return std::nullopt;
    Board parts;
    int pinks = 0, smalls = 0, ticks = 0;
    for (const JsonValue& child : childrenOf(*board).asArray()) {
        const int z = static_cast<int>(child["z"].asNumber());
        if (z == 0 && child["x"].asNumber() == 220 && child["y"].asNumber() == 895) {
            parts.bigPicture = &child;
        } else if (z == 1 && pinks < Slots) {
            parts.pink[++pinks] = &child;
        } else if (z == 3 && smalls < Slots) {
            parts.small[++smalls] = &child;
        } else if (z == 5 && ticks < Slots) {
            parts.tick[++ticks] = &child;
        }
    }
    if (parts.bigPicture == nullptr || pinks != Slots || smalls != Slots || ticks != Slots) {
        return std::nullopt;
    }
    return parts;
}

bool isPopupShown(const JsonValue& scene) {
    return hosttest::findPictureNode(scene, "Alert_Task.png") != nullptr;
}

// Input is on and the target's slot is still to be found.
bool isAwaitingTap(const JsonValue& scene) {
    if (!isInputOn(scene)) return false;
    const auto board = readBoard(scene);
    if (!board) return false;
    const int n = board->targetNumber();
    return n != 0 && !board->isSolved(n);
}

const JsonValue* findTextNode(const JsonValue& scene, const std::string& text) {
    std::vector<const JsonValue*> nodes;
    hosttest::flattenTree(scene, nodes);
    for (const JsonValue* node : nodes) {
        if (node->text("text") == text) return node;
    }
    return nullptr;
}

// The sound and settings events of a reply, one short line each, in order.
std::vector<std::string> soundAndSettings(const Reply& reply) {
    std::vector<std::string> lines;
    for (const JsonValue& e : reply.events) {
        const std::string event = e.text("event");
        if (event != "effect" && event != "music" && event != "settings") continue;
        std::string line = event + " " + e.text("op");
        if (e.has("file")) line += " " + e.text("file");
        if (e["loop"].isBool() && e["loop"].asBool()) line += " loop";
        if (e.has("key")) line += " " + e.text("key");
        if (e["value"].isBool()) line += e["value"].asBool() ? " true" : " false";
        lines.push_back(line);
    }
    return lines;
}

bool playsEffect(const Reply& reply, const std::string& file) {
    return reply
        .find([&](const JsonValue& e) {
            return e.text("event") == "effect" && e.text("op") == "play" && e.text("file") == file;
        })
        .has_value();
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// From the launch to card 1 of the level map, as a child gets there: the title screen's
// Play, then the card; it returns at the frame on which the activity's screen came.
void openFirstActivity(HeadlessSession& session) {
    const auto title = session.awaitTree(
        [](const JsonValue& scene) { return isScreen(scene, "MainMenu") && isInputOn(scene); },
        5.0);
    ASSERT_TRUE(title) << "no title screen taking touches";
    const JsonValue* play = hosttest::findPictureNode((*title)["scene"], "PLay_BT.png");
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(session.tap(*play).isDone);
    ASSERT_TRUE(session.awaitScene("LevelScreen"));

    const JsonValue map = session.tree()["scene"];
    const JsonValue* card = nullptr;
    std::vector<const JsonValue*> nodes;
    hosttest::flattenTree(map, nodes);
    for (const JsonValue* node : nodes) {
        if (node->text("picture") == "Level_Icon.png" &&
            hosttest::findPictureNode(*node, "Level_Object_1.png") != nullptr) {
            card = node;
        }
    }
    ASSERT_NE(card, nullptr) << "no card 1 on the level map";
    ASSERT_TRUE(session.tap(*card).isDone);
    ASSERT_TRUE(session.awaitScene(Activities[0].className))
        << "card 1 opened no " << Activities[0].className;
}

// Taps the target's small picture each time the screen awaits a tap, until the completion
// popup shows. `popup` is the scene at that moment, `taps` the number of taps made.
void playToPopup(HeadlessSession& session, const Activity& activity, JsonValue& popup, int& taps) {
    taps = 0;
    for (;;) {
        const auto event = session.awaitTree(
            [](const JsonValue& scene) { return isPopupShown(scene) || isAwaitingTap(scene); },
            10.0, 0.25);
        ASSERT_TRUE(event) << "neither a tap awaited nor the popup within 10 s after tap " << taps;
        const JsonValue& scene = (*event)["scene"];
        ASSERT_TRUE(isScreen(scene, activity.className)) << screenOf(scene).text("type");
        if (isPopupShown(scene)) {
            popup = scene;
            return;
        }
        ASSERT_LT(taps, Slots) << "a target after the eighth match";
        const auto board = readBoard(scene);
        const int n = board->targetNumber();
        EXPECT_EQ(board->bigPicture->text("picture"), numbered("Big_", activity.pictureKey, n));
        const JsonValue& small = *board->small[n];
        ASSERT_EQ(small.text("picture"), numbered("Small_", activity.pictureKey, n));

        const Reply reply = session.tap(small);
        ASSERT_TRUE(reply.isDone);
        ++taps;
        EXPECT_TRUE(playsEffect(reply, "PlayButton.mp3")) << "no click for slot " << n;
        EXPECT_FALSE(playsEffect(reply, "Wrong_tap.wav")) << "slot " << n << " judged wrong";
    }
}

TEST(ActivityProtocol, EveryLevelPlaysThroughFromCardOneToHomeFromTheLastPopup) {
    ScratchDir scratch;
    HeadlessSession session(scratch);
    ASSERT_NO_FATAL_FAILURE(openFirstActivity(session));

    constexpr std::size_t Levels = std::size(Activities);
    for (std::size_t level = 0; level < Levels; ++level) {
        const Activity& activity = Activities[level];
        SCOPED_TRACE(activity.className);
        JsonValue popup;
        int taps = 0;
        ASSERT_NO_FATAL_FAILURE(playToPopup(session, activity, popup, taps));
        EXPECT_EQ(taps, Slots);

        // Every slot shows its reveal picture; no pink box is left.
        const auto board = readBoard(popup);
        ASSERT_TRUE(board);
        for (int k = 1; k <= Slots; ++k) {
            EXPECT_EQ(board->small[k]->text("picture"), revealOf(activity, k)) << "slot " << k;
            EXPECT_TRUE(board->isSolved(k)) << "slot " << k;
        }
        EXPECT_NE(findTextNode(popup, "Complete..!"), nullptr);
        const JsonValue* home = hosttest::findPictureNode(popup, "BT_Home.png");
        const JsonValue* next = hosttest::findPictureNode(popup, "BT_Next.png");
        ASSERT_NE(home, nullptr);
        EXPECT_NE(hosttest::findPictureNode(popup, "BT_Reset.png"), nullptr);

        if (level + 1 < Levels) {
            ASSERT_NE(next, nullptr);
            ASSERT_TRUE(session.tap(*next).isDone);
            ASSERT_TRUE(session.awaitScene(Activities[level + 1].className))
                << "Next opened no " << Activities[level + 1].className;
        } else {
            // The last level has nowhere further to go.
            EXPECT_EQ(next, nullptr);
            ASSERT_TRUE(session.tap(*home).isDone);
            ASSERT_TRUE(session.awaitScene("MainMenu")) << "Home opened no title screen";
            EXPECT_TRUE(isScreen(session.tree()["scene"], "MainMenu"));
        }
    }

    std::vector<std::string> expected = {"LoadingScreen", "MainMenu", "LevelScreen"};
    for (const Activity& activity : Activities) expected.push_back(activity.className);
    expected.push_back("MainMenu");
    std::vector<std::string> screens;
    for (const JsonValue& e : session.log().named("scene")) screens.push_back(e.text("screen"));
    EXPECT_EQ(screens, expected);

    EXPECT_EQ(session.finish(), 0) << session.errorOutput();
    EXPECT_TRUE(session.badLines().empty()) << session.badLines().front();
    EXPECT_TRUE(session.log().named("error").empty());
}

TEST(ActivityProtocol, TreeShowsInputFeedbackSlotsAndThePopup) {
    const Activity& activity = Activities[0];
    ScratchDir scratch;
    HeadlessSession session(scratch);
    ASSERT_NO_FATAL_FAILURE(openFirstActivity(session));

    // The screen's first frame: input off for the intro, every slot unsolved, small picture k
    // tagged k % 8 in its pink box, the tick frame hidden on the same spot.
    {
        const JsonValue first = session.tree()["scene"];
        const JsonValue& listener = screenOf(first)["listener"];
        ASSERT_TRUE(listener.isObject());
        EXPECT_FALSE(listener["enabled"].asBool());
        EXPECT_FALSE(listener["paused"].asBool());
        const auto board = readBoard(first);
        ASSERT_TRUE(board);
        for (int k = 1; k <= Slots; ++k) {
            SCOPED_TRACE("slot " + std::to_string(k));
            const JsonValue& small = *board->small[k];
            EXPECT_EQ(small.text("picture"), numbered("Small_", activity.pictureKey, k));
            ASSERT_TRUE(small["tag"].isNumber());
            EXPECT_EQ(small["tag"].asNumber(), k % 8);
            EXPECT_EQ(small["sx"].asNumber(), 0);  // the pop-in starts from nothing
            for (const JsonValue* frame : {board->pink[k], board->tick[k]}) {
                EXPECT_EQ((*frame)["x"].asNumber(), small["x"].asNumber());
                EXPECT_EQ((*frame)["y"].asNumber(), small["y"].asNumber());
                EXPECT_TRUE((*frame)["tag"].isNull());
            }
            EXPECT_EQ(board->pink[k]->text("picture"), "Pink_Box.png");
            EXPECT_TRUE(isVisible(board->pink[k]));
            EXPECT_EQ(board->tick[k]->text("picture"), "Right_Box.png");
            EXPECT_FALSE(isVisible(board->tick[k]));
        }
    }

    // Input comes on 1.5 s after the screen came, not before.
    ASSERT_TRUE(session.send("wait 1.45").isDone);
    EXPECT_FALSE(isInputOn(session.tree()["scene"]));
    ASSERT_TRUE(session.send("wait 0.1").isDone);
    JsonValue scene = session.tree()["scene"];
    ASSERT_TRUE(isAwaitingTap(scene));
    auto board = readBoard(scene);
    const int target = board->targetNumber();
    const int wrong = target % Slots + 1;

    // A wrong tap: its pink box shows the wrong frame for 0.5 s, input off meanwhile.
    {
        const Reply reply = session.tap(*board->small[wrong]);
        ASSERT_TRUE(reply.isDone);
        EXPECT_EQ(soundAndSettings(reply),
                  (std::vector<std::string>{"effect stop-all", "effect play Wrong_tap.wav"}));
        const auto expectWrongFrame = [&](bool shown, const char* when) {
            SCOPED_TRACE(when);
            const JsonValue now = session.tree()["scene"];
            EXPECT_EQ(isInputOn(now), !shown);
            const auto parts = readBoard(now);
            ASSERT_TRUE(parts);
            for (int k = 1; k <= Slots; ++k) {
                const bool isWrongFrame = shown && k == wrong;
                EXPECT_EQ(parts->pink[k]->text("picture"),
                          isWrongFrame ? "Wrong_Box.png" : "Pink_Box.png")
                    << "slot " << k;
                EXPECT_FALSE(parts->isSolved(k)) << "slot " << k;
                EXPECT_FALSE(isVisible(parts->tick[k])) << "slot " << k;
            }
            EXPECT_EQ(parts->targetNumber(), target);
        };
        expectWrongFrame(true, "at the tap");
        ASSERT_TRUE(session.send("wait 0.45").isDone);
        expectWrongFrame(true, "0.45 s after");
        ASSERT_TRUE(session.send("wait 0.1").isDone);
        expectWrongFrame(false, "0.55 s after");
    }

    // A right tap: the slot is solved at once, a burst comes with the next frame, and input
    // stays off for 1.0 s, until the next target is drawn.
    {
        const Reply reply = session.tap(*board->small[target]);
        ASSERT_TRUE(reply.isDone);
        EXPECT_TRUE(playsEffect(reply, "PlayButton.mp3"));
        scene = session.tree()["scene"];
        EXPECT_FALSE(isInputOn(scene));
        board = readBoard(scene);
        ASSERT_TRUE(board);
        EXPECT_TRUE(board->isSolved(target));
        EXPECT_TRUE(isVisible(board->tick[target]));
        EXPECT_EQ(board->small[target]->text("picture"), revealOf(activity, target));
        EXPECT_EQ((*board->bigPicture)["sx"].asNumber(), 0);
        for (int k = 1; k <= Slots; ++k) {
            if (k == target) continue;
            EXPECT_FALSE(board->isSolved(k)) << "slot " << k;
            EXPECT_FALSE(isVisible(board->tick[k])) << "slot " << k;
        }

        ASSERT_TRUE(session.send("frames 1").isDone);
        scene = session.tree()["scene"];
        const JsonValue* burst = nullptr;
        for (const JsonValue& child : childrenOf(screenOf(scene)).asArray()) {
            if (child.text("type") == "ParticleSystem") burst = &child;
        }
        ASSERT_NE(burst, nullptr) << "no particle burst";
        EXPECT_EQ((*burst)["z"].asNumber(), 50);
        ASSERT_TRUE(session.send("wait 0.9").isDone);
        EXPECT_FALSE(isInputOn(session.tree()["scene"]));
        ASSERT_TRUE(session.send("wait 0.15").isDone);
        scene = session.tree()["scene"];
        EXPECT_TRUE(isAwaitingTap(scene));
        EXPECT_NE(readBoard(scene)->targetNumber(), target);
    }

    JsonValue popup;
    int taps = 0;
    ASSERT_NO_FATAL_FAILURE(playToPopup(session, activity, popup, taps));
    EXPECT_EQ(taps, Slots - 1);

    // Under the popup the screen's own listener is paused; the popup's menu listens.
    {
        const JsonValue& screen = screenOf(popup);
        ASSERT_TRUE(screen["listener"].isObject());
        EXPECT_TRUE(screen["listener"]["paused"].asBool());

        // The shade, then the circle and the panel on top of everything else of the screen.
        const auto& layers = childrenOf(screen).asArray();
        ASSERT_GE(layers.size(), 3u);
        const JsonValue& shade = layers[layers.size() - 3];
        const JsonValue& circle = layers[layers.size() - 2];
        const JsonValue& panel = layers[layers.size() - 1];
        EXPECT_EQ(shade.text("picture"), "BG_CompleteQuestion.png");
        EXPECT_EQ(shade["z"].asNumber(), 550);
        const auto& cover = shade["box"].asArray();
        EXPECT_EQ(std::vector<double>({cover[0].asNumber(), cover[1].asNumber(),
                                       cover[2].asNumber(), cover[3].asNumber()}),
                  (std::vector<double>{0, 0, 640, 1136}));
        EXPECT_EQ(circle.text("picture"), "PopupCircle.png");
        EXPECT_EQ(circle["z"].asNumber(), 551);
        ASSERT_FALSE(circle["actions"].asArray().empty());
        EXPECT_EQ(circle["actions"].asArray().front().asString(), "RepeatForever");
        EXPECT_EQ(panel.text("picture"), "Alert_Task.png");
        EXPECT_EQ(panel["z"].asNumber(), 551);

        const JsonValue* label = findTextNode(panel, "Complete..!");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text("type"), "TextLabel");
        const JsonValue* menu = nullptr;
        for (const JsonValue& child : childrenOf(panel).asArray()) {
            if (child.text("type") == "Menu") menu = &child;
        }
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE((*menu)["listener"].isObject());
        EXPECT_TRUE((*menu)["listener"]["enabled"].asBool());
        EXPECT_FALSE((*menu)["listener"]["paused"].asBool());
        std::vector<std::string> items;
        double lastX = -1;
        for (const JsonValue& item : childrenOf(*menu).asArray()) {
            items.push_back(item.text("picture"));
            EXPECT_GT(item["x"].asNumber(), lastX) << "items left to right";
            lastX = item["x"].asNumber();
        }
        EXPECT_EQ(items, (std::vector<std::string>{"BT_Home.png", "BT_Reset.png", "BT_Next.png"}));

        const auto parts = readBoard(popup);
        ASSERT_TRUE(parts);
        for (int k = 1; k <= Slots; ++k) {
            EXPECT_EQ((*parts->tick[k])["sx"].asNumber(), 0) << "tick frame " << k << " shrunk";
        }
    }

    // A touch on the settings button under the popup reaches nothing.
    {
        const JsonValue* settings = hosttest::findPictureNode(popup, "BT_setting.png");
        ASSERT_NE(settings, nullptr);
        const Reply reply = session.tap(*settings);
        ASSERT_TRUE(reply.isDone);
        EXPECT_TRUE(soundAndSettings(reply).empty());
        ASSERT_TRUE(session.send("frames 1").isDone);
        const JsonValue* after =
            hosttest::findPictureNode(session.tree()["scene"], "BT_setting.png");
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE((*after)["actions"].asArray().empty());
    }

    // Reset: the same activity anew, in its intro again.
    const JsonValue* reset = hosttest::findPictureNode(popup, "BT_Reset.png");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(session.tap(*reset).isDone);
    ASSERT_TRUE(session.awaitScene(activity.className));
    scene = session.tree()["scene"];
    EXPECT_FALSE(isInputOn(scene));
    EXPECT_FALSE(isPopupShown(scene));
    board = readBoard(scene);
    ASSERT_TRUE(board);
    for (int k = 1; k <= Slots; ++k) EXPECT_FALSE(board->isSolved(k)) << "slot " << k;

    EXPECT_EQ(session.finish(), 0) << session.errorOutput();
}

// Opens the side-button column and taps the music button, which shows `picture`; the reply
// of that tap.
void switchMusic(HeadlessSession& session, const std::string& picture, Reply& reply) {
    auto ready = session.awaitTree(isInputOn, 5.0);
    ASSERT_TRUE(ready) << "no input for the settings button";
    const JsonValue* settings = hosttest::findPictureNode((*ready)["scene"], "BT_setting.png");
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(session.tap(*settings).isDone);
    ready = session.awaitTree(isInputOn, 5.0);  // the column is open
    ASSERT_TRUE(ready) << "the column did not open";
    const JsonValue* music = hosttest::findPictureNode((*ready)["scene"], picture);
    ASSERT_NE(music, nullptr) << "no " << picture;
    reply = session.tap(*music);
    ASSERT_TRUE(reply.isDone);
}

std::string musicPictureOf(const JsonValue& scene) {
    for (const char* picture : {"BT_On_Music.png", "BT_Off_Music.png"}) {
        if (hosttest::findPictureNode(scene, picture) != nullptr) return picture;
    }
    return "none";
}

TEST(ActivityProtocol, MusicSwitchIsStoredForTheNextScreenAndTheNextLaunchSetsItOn) {
    ScratchDir scratch;
    const auto store = scratch / "settings";
    const std::vector<std::string> switchOff = {"effect stop-all", "settings set SoundOn false",
                                                "settings flush", "music pause",
                                                "effect play PlayButton.mp3"};
    // The music plays once started, so the switch does not resume it as well.
    const std::vector<std::string> switchOn = {"effect stop-all", "settings set SoundOn true",
                                               "settings flush", "music play MainSound.mp3 loop",
                                               "effect play PlayButton.mp3"};
    {
        HeadlessSession session(scratch);
        ASSERT_NO_FATAL_FAILURE(openFirstActivity(session));
        EXPECT_EQ(musicPictureOf(session.tree()["scene"]), "BT_On_Music.png");

        Reply reply;
        ASSERT_NO_FATAL_FAILURE(switchMusic(session, "BT_On_Music.png", reply));
        EXPECT_EQ(soundAndSettings(reply), switchOff);
        EXPECT_EQ(musicPictureOf(session.tree()["scene"]), "BT_Off_Music.png");
        EXPECT_EQ(readFile(store), "settings 1\nSoundOn false\nend\n");

        // Back to the level map and card 1 again: the new screen shows the stored choice.
        auto ready = session.awaitTree(isInputOn, 5.0);  // the column has folded
        ASSERT_TRUE(ready);
        const JsonValue* settings = hosttest::findPictureNode((*ready)["scene"], "BT_setting.png");
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(session.tap(*settings).isDone);
        ready = session.awaitTree(isInputOn, 5.0);
        ASSERT_TRUE(ready);
        const JsonValue* back = hosttest::findPictureNode((*ready)["scene"], "BT_Back.png");
        ASSERT_NE(back, nullptr);
        ASSERT_TRUE(session.tap(*back).isDone);
        ASSERT_TRUE(session.awaitScene("LevelScreen"));
        const JsonValue map = session.tree()["scene"];
        const JsonValue* object = hosttest::findPictureNode(map, "Level_Object_1.png");
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(session.tap(*object).isDone);
        ASSERT_TRUE(session.awaitScene(Activities[0].className));
        EXPECT_EQ(musicPictureOf(session.tree()["scene"]), "BT_Off_Music.png");

        ASSERT_NO_FATAL_FAILURE(switchMusic(session, "BT_Off_Music.png", reply));
        EXPECT_EQ(soundAndSettings(reply), switchOn);
        EXPECT_EQ(musicPictureOf(session.tree()["scene"]), "BT_On_Music.png");
        EXPECT_EQ(readFile(store), "settings 1\nSoundOn true\nend\n");

        ASSERT_NO_FATAL_FAILURE(switchMusic(session, "BT_On_Music.png", reply));
        EXPECT_EQ(soundAndSettings(reply), switchOff);
        EXPECT_EQ(session.finish(), 0) << session.errorOutput();
    }
    ASSERT_EQ(readFile(store), "settings 1\nSoundOn false\nend\n");

    // The next launch turns the music on again, whatever the store said.
    HeadlessSession session(scratch);
    const Reply first = session.send("frames 1");
    ASSERT_TRUE(first.isDone);
    const std::vector<std::string> launch = soundAndSettings(first);
    ASSERT_GE(launch.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(launch.begin(), launch.begin() + 3),
              (std::vector<std::string>{"settings set SoundOn true", "settings flush",
                                        "music play MainSound.mp3 loop"}));
    EXPECT_EQ(readFile(store), "settings 1\nSoundOn true\nend\n");
    ASSERT_NO_FATAL_FAILURE(openFirstActivity(session));
    EXPECT_EQ(musicPictureOf(session.tree()["scene"]), "BT_On_Music.png");
    EXPECT_EQ(session.finish(), 0) << session.errorOutput();
}

}  // namespace
