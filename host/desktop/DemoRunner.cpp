#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "desktop/EventWriter.hpp"
#include "desktop/Runners.hpp"
#include "engine/ClassName.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"

namespace host {

namespace {

// A visible picture of the running scene and the centre of its box in view pixels; valid
// until the next frame, which may remove the picture.
struct Spot {
    const engine::Picture* picture = nullptr;
    engine::Vec2 at;
    bool isShown = false;  // drawn at a size: not scaled to nothing
};

// Every visible picture under the node, in drawing order.
void collectPictures(const engine::Node& node, float windowHeight, std::vector<Spot>& out) {
    if (!node.isVisible()) return;
    if (const auto* picture = dynamic_cast<const engine::Picture*>(&node)) {
        const engine::Rect box =
            node.nodeToWorldTransform().apply(engine::Rect{{0, 0}, node.contentSize()});
        out.push_back(
            {picture,
             {(box.minX() + box.maxX()) * 0.5f, windowHeight - (box.minY() + box.maxY()) * 0.5f},
             box.maxX() - box.minX() > 1 && box.maxY() - box.minY() > 1});
    }
    for (const auto& child : node.children()) collectPictures(*child, windowHeight, out);
}

// "Big_Friute_3.png" -> "Small_Friute_3.png"; empty for any other name.
std::string smallPictureOf(const std::string& big) {
    constexpr std::string_view BigPrefix = "Big_";
    if (!big.starts_with(BigPrefix)) return {};
    return "Small_" + big.substr(BigPrefix.size());
}

// "Small_Friute_3.png" -> "Small_Friute_"; empty for a name without '_'.
std::string seriesOf(const std::string& name) {
    const std::size_t cut = name.rfind('_');
    return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

// One turn of an activity board: the target and the small picture of its number.
struct Turn {
    Spot target;
    Spot slot;
};

// The target is the big picture "Big_<key>_<n>.png" whose small picture
// "Small_<key>_<n>.png" is still on the board; a solved slot may show a big picture too, but
// its small one is gone.
std::optional<Turn> findTurn(const std::vector<Spot>& pictures) {
    for (const Spot& big : pictures) {
        const std::string small = smallPictureOf(big.picture->pictureName());
        if (small.empty() || !big.isShown) continue;
        for (const Spot& spot : pictures) {
            if (spot.picture->pictureName() == small && spot.isShown) return Turn{big, spot};
        }
    }
    return std::nullopt;
}

class DemoRunner {
public:
    DemoRunner(Session& session, std::filesystem::path folder)
        : session_(session), folder_(std::move(folder)) {}

    void wait(double seconds) {
        engine::runFramesFor(session_.engine(), seconds,
                             [this] { return session_.step(session_.frameInterval()); });
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) session_.step(session_.frameInterval());
    }
    std::string screen() {
        const engine::Scene* scene = session_.engine().runningScene();
        return scene != nullptr ? engine::screenNameOf(*scene).value_or("") : "";
    }
    bool waitForScreen(const std::string& name, double seconds) {
        if (runFramesUntil(seconds, [&] { return screen() == name; })) return true;
        note("the screen " + name + " did not come; the road ends here");
        return false;
    }
    // Runs frames until the running screen takes touches, at most `seconds`.
    bool waitForInput(double seconds) {
        if (runFramesUntil(seconds, [this] { return isTakingTouches(); })) return true;
        note("the screen " + screen() + " takes no touches; the road ends here");
        return false;
    }
    // Runs frames until a target has grown in and the screen takes touches, at most
    // `seconds`: a tap while the target still grows would race the end of its grow-in,
    // which turns input on again.
    std::optional<Turn> waitForTurn(double seconds) {
        std::optional<Turn> turn;
        const bool found = runFramesUntil(seconds, [&] {
            turn = findTurn(pictures());
            return turn && turn->target.picture->runningActionCount() == 0 && isTakingTouches();
        });
        if (found) return turn;
        note("no target to find on the screen " + screen() + "; the road ends here");
        return std::nullopt;
    }
    std::vector<Spot> pictures() {
        std::vector<Spot> found;
        if (const engine::Scene* scene = session_.engine().runningScene()) {
            collectPictures(*scene, session_.engine().windowSize().height, found);
        }
        return found;
    }
    std::optional<Spot> find(const std::string& picture) {
        for (const Spot& spot : pictures()) {
            if (spot.picture->pictureName() == picture) return spot;
        }
        return std::nullopt;
    }
    bool tap(const std::string& picture) {
        const std::optional<Spot> spot = find(picture);
        if (!spot) {
            note("no \"" + picture + "\" on the screen " + screen() + "; the road ends here");
            return false;
        }
        return tapAt(*spot);
    }
    bool tapAt(const Spot& spot) {
        const engine::Size window = session_.engine().windowSize();
        if (spot.at.x < 0 || spot.at.y < 0 || spot.at.x >= window.width ||
            spot.at.y >= window.height) {
            note("\"" + spot.picture->pictureName() + "\" is off the window on the screen " +
                 screen() + "; the road ends here");
            return false;
        }
        const std::vector<engine::Touch> touch{{0, spot.at}};
        session_.touches(engine::TouchPhase::Began, touch);
        session_.touches(engine::TouchPhase::Ended, touch);
        return true;
    }
    void shot(const std::string& name) {
        const std::filesystem::path file = folder_ / name;
        std::string error;
        if (session_.screenshot(file, error)) {
            written_.push_back(file);
            note("wrote " + file.string());
        } else {
            session_.events().error("screenshot: " + error);
        }
    }
    void note(const std::string& text) { session_.events().note("demo: " + text); }
    std::size_t writtenCount() const { return written_.size(); }

private:
    // Runs frames until `isDone` holds, asked before each; false when `seconds` of engine time
    // passed first or no frame could run.
    template <class Condition>
    bool runFramesUntil(double seconds, const Condition& isDone) {
        const double until = session_.engine().time() + seconds;
        while (!isDone()) {
            if (session_.engine().time() >= until || !session_.step(session_.frameInterval())) {
                return false;
            }
        }
        return true;
    }

    bool isTakingTouches() {
        const engine::Scene* scene = session_.engine().runningScene();
        if (scene == nullptr || scene->children().empty()) return false;
        const auto listeners =
            session_.engine().eventDispatcher().listenersFor(scene->children().front().get());
        return !listeners.empty() && listeners.front()->isEnabled() &&
               !listeners.front()->isPaused();
    }

    Session& session_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> written_;
};

// Another unsolved small picture of the same board.
std::optional<Spot> findWrongSlot(const std::vector<Spot>& pictures, const Spot& target) {
    const std::string name = target.picture->pictureName();
    const std::string series = seriesOf(name);
    for (const Spot& spot : pictures) {
        const std::string other = spot.picture->pictureName();
        if (other != name && other.starts_with(series) && spot.isShown) return spot;
    }
    return std::nullopt;
}

// "Small_Friute_3.png at 147 708": the picture and where it shows, in view pixels.
std::string describe(const Spot& spot) {
    return spot.picture->pictureName() + " at " +
           std::to_string(static_cast<int>(std::lround(spot.at.x))) + " " +
           std::to_string(static_cast<int>(std::lround(spot.at.y)));
}

// The front screens: loading, title, the three pages of the level map, and back.
bool playFrontScreens(DemoRunner& d) {
    d.frames(1);
    d.shot("01-loading.png");
    d.wait(0.5);
    d.shot("02-loading-title-pulse.png");
    if (!d.waitForScreen("MainMenu", 5)) return false;
    d.wait(0.5);
    d.shot("03-title-dropping-in.png");
    d.wait(1.5);
    d.shot("04-title.png");
    if (!d.tap("PLay_BT.png")) return false;
    d.wait(0.2);
    d.shot("05-play-pressed.png");
    if (!d.waitForScreen("LevelScreen", 2)) return false;
    d.frames(1);
    d.shot("06-level-map-page-1.png");
    if (!d.tap("NextBtn.png")) return false;
    d.wait(0.6);
    d.shot("07-level-map-sliding-to-page-2.png");
    d.wait(1.0);
    d.shot("08-level-map-page-2.png");
    if (!d.tap("NextBtn.png")) return false;
    d.wait(1.6);
    d.shot("09-level-map-page-3.png");
    if (!d.tap("PrivBtn.png")) return false;
    d.wait(1.6);
    d.shot("10-level-map-back-on-page-2.png");
    if (!d.tap("PrivBtn.png")) return false;
    d.wait(1.6);
    d.shot("11-level-map-back-on-page-1.png");
    if (!d.tap("BT_Back.png")) return false;
    if (!d.waitForScreen("MainMenu", 2)) return false;
    d.wait(1.5);
    d.shot("12-title-again.png");
    return true;
}

// Eight right taps as a player makes them, with one wrong tap before the third.
bool playLevel(DemoRunner& d) {
    constexpr int Turns = 8;
    constexpr int WrongTurn = 3;
    for (int turn = 1; turn <= Turns; ++turn) {
        std::optional<Turn> found = d.waitForTurn(2);
        if (!found) return false;
        if (turn == WrongTurn) {
            const std::optional<Spot> wrong = findWrongSlot(d.pictures(), found->slot);
            if (!wrong) {
                d.note("no other small picture on the screen " + d.screen() +
                       "; the road ends here");
                return false;
            }
            d.note("tap on " + describe(*wrong) + " (wrong)");
            if (!d.tapAt(*wrong)) return false;
            d.wait(0.2);
            d.shot("17-play-area-wrong-tap.png");
            found = d.waitForTurn(2);
            if (!found) return false;
        }
        d.note("target " + describe(found->target));
        d.note("tap on " + describe(found->slot) + " (right)");
        if (!d.tapAt(found->slot)) return false;
        if (turn == WrongTurn) {
            d.wait(0.3);
            d.shot("18-play-area-right-tap.png");
        }
    }
    return true;
}

// From the title screen: card 1 of the level map opens its activity, which the demo plays
// to its end, and Next opens the one after it.
void playActivity(DemoRunner& d) {
    if (!d.tap("PLay_BT.png")) return;
    if (!d.waitForScreen("LevelScreen", 2)) return;
    d.frames(1);
    if (!d.tap("Level_Object_1.png")) return;
    if (!d.waitForScreen("PlayArea", 2)) return;
    d.wait(0.25);
    d.shot("13-play-area-pop-in.png");
    d.wait(1.25);
    d.shot("14-play-area-first-target.png");
    // Input comes back when the column has come to rest: 1.2 s opening, 1.5 s folding.
    if (!d.waitForInput(1) || !d.tap("BT_setting.png")) return;
    d.wait(1.2);
    if (!d.waitForInput(1)) return;
    d.shot("15-play-area-column-open.png");
    if (!d.tap("BT_setting.png")) return;
    d.wait(1.5);
    if (!d.waitForInput(1)) return;
    d.shot("16-play-area-column-folded.png");
    if (!playLevel(d)) return;
    // The tick frames shrink a second after the last match, the popup comes two later.
    d.wait(3.5);
    d.shot("19-play-area-complete.png");
    if (!d.tap("BT_Next.png")) return;
    if (!d.waitForScreen("Alphabets", 2)) return;
    d.wait(1.5);
    d.shot("20-alphabets.png");
}

// The road through the screens that exist; each step stops the road when its screen or
// button is not there (yet).
void playRoad(DemoRunner& d) {
    if (playFrontScreens(d)) playActivity(d);
}

}  // namespace

int runDemo(const HostOptions& options, const GameLoader& loadGame) {
    EventWriter events(EventWriter::Style::Lines, stdout, stderr);
    std::error_code folderError;
    std::filesystem::create_directories(*options.demo, folderError);
    if (folderError) {
        events.error("cannot make the demo folder \"" + options.demo->string() +
                     "\": " + folderError.message());
        return 2;
    }
    Session session(options, events);
    std::string error;
    if (!session.start(loadGame, error)) {
        std::fprintf(stderr, "picture-match: %s\n", error.c_str());
        return 2;
    }
    DemoRunner demo(session, *options.demo);
    playRoad(demo);
    demo.note(std::to_string(demo.writtenCount()) + " screenshots in " +
              std::filesystem::absolute(*options.demo).string());
    return demo.writtenCount() > 0 ? 0 : 1;
}

}  // namespace host
