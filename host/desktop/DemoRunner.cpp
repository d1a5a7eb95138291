#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "desktop/EventWriter.hpp"
#include "desktop/Runners.hpp"
#include "desktop/TreeDump.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"

namespace host {

namespace {

// Where a visible picture of that name shows, in view pixels; the first in drawing order.
std::optional<engine::Vec2> findPicture(const engine::Node& node, const std::string& name,
                                        float windowHeight) {
    if (!node.isVisible()) return std::nullopt;
    if (const auto* picture = dynamic_cast<const engine::Picture*>(&node);
        picture != nullptr && picture->pictureName() == name) {
        const engine::Rect box =
            node.nodeToWorldTransform().apply(engine::Rect{{0, 0}, node.contentSize()});
        const engine::Vec2 centre{(box.minX() + box.maxX()) * 0.5f,
                                  (box.minY() + box.maxY()) * 0.5f};
        return engine::Vec2{centre.x, windowHeight - centre.y};
    }
    for (const auto& child : node.children()) {
        if (auto found = findPicture(*child, name, windowHeight)) return found;
    }
    return std::nullopt;
}

class Demo {
public:
    Demo(Session& session, std::filesystem::path folder)
        : session_(session), folder_(std::move(folder)) {}

    void wait(double seconds) {
        const double until = session_.engine().time() + seconds - 1e-6;
        while (session_.engine().time() < until && session_.step(session_.frameInterval())) {
        }
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) session_.step(session_.frameInterval());
    }
    std::string screen() {
        const engine::Scene* scene = session_.engine().runningScene();
        return scene != nullptr ? screenNameOf(*scene).value_or("") : "";
    }
    bool waitForScreen(const std::string& name, double seconds) {
        const double until = session_.engine().time() + seconds;
        while (screen() != name) {
            if (session_.engine().time() >= until || !session_.step(session_.frameInterval())) {
                note("the screen " + name + " did not come; the road ends here");
                return false;
            }
        }
        return true;
    }
    bool tap(const std::string& picture) {
        const engine::Scene* scene = session_.engine().runningScene();
        const auto at = scene != nullptr
                            ? findPicture(*scene, picture, session_.engine().windowSize().height)
                            : std::nullopt;
        if (!at) {
            note("no \"" + picture + "\" on the screen " + screen() + "; the road ends here");
            return false;
        }
        const std::vector<engine::Touch> touch{{0, *at}};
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
    Session& session_;
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> written_;
};

// The road through the screens that exist; each step stops the road when its screen or
// button is not there (yet).
void playRoad(Demo& d) {
    d.frames(1);
    d.shot("01-loading.png");
    d.wait(0.5);
    d.shot("02-loading-title-pulse.png");
    if (!d.waitForScreen("MainMenu", 5)) return;
    d.wait(0.5);
    d.shot("03-title-dropping-in.png");
    d.wait(1.5);
    d.shot("04-title.png");
    if (!d.tap("PLay_BT.png")) return;
    d.wait(0.2);
    d.shot("05-play-pressed.png");
    if (!d.waitForScreen("LevelScreen", 2)) return;
    d.frames(1);
    d.shot("06-level-map-page-1.png");
    if (!d.tap("NextBtn.png")) return;
    d.wait(0.6);
    d.shot("07-level-map-sliding-to-page-2.png");
    d.wait(1.0);
    d.shot("08-level-map-page-2.png");
    if (!d.tap("NextBtn.png")) return;
    d.wait(1.6);
    d.shot("09-level-map-page-3.png");
    if (!d.tap("PrivBtn.png")) return;
    d.wait(1.6);
    d.shot("10-level-map-back-on-page-2.png");
    if (!d.tap("BT_Back.png")) return;
    if (!d.waitForScreen("MainMenu", 2)) return;
    d.wait(1.5);
    d.shot("11-title-again.png");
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
    Demo demo(session, *options.demo);
    playRoad(demo);
    demo.note(std::to_string(demo.writtenCount()) + " screenshots in " +
              std::filesystem::absolute(*options.demo).string());
    return demo.writtenCount() > 0 ? 0 : 1;
}

}  // namespace host
