#pragma once

// Driving the game's screens by touch, shared by the tests and the benchmarks that play them.
// Header only and on the engine alone, so that a benchmark needs the include path and nothing
// more.
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Node.hpp"
#include "engine/Scene.hpp"

namespace testsupport {

// The centre of a node's box, in world coordinates.
inline engine::Vec2 centreOf(const engine::Node& node) {
    const engine::Rect box = node.boundingBox();
    const engine::Vec2 centre{box.minX() + box.size.width / 2, box.minY() + box.size.height / 2};
    return node.parent() != nullptr ? node.parent()->convertToWorldSpace(centre) : centre;
}

// A world point (origin bottom left) in view coordinates (origin top left), as touches come.
inline engine::Vec2 toView(const engine::Engine& engine, engine::Vec2 world) {
    return {world.x, engine.windowSize().height - world.y};
}

// A touch down and up at a world point, with no frame between.
inline void tapAt(engine::Engine& engine, engine::Vec2 world) {
    const std::vector<engine::Touch> touch{{0, toView(engine, world)}};
    engine.handleTouches(engine::TouchPhase::Began, touch);
    engine.handleTouches(engine::TouchPhase::Ended, touch);
}

// The same at the centre of the node's box.
inline void tapNode(engine::Engine& engine, const engine::Node& node) {
    tapAt(engine, centreOf(node));
}

// The one screen of the running scene as Screen, or null.
template <class Screen>
Screen* runningScreen(const engine::Engine& engine) {
    const engine::Scene* scene = engine.runningScene();
    if (scene == nullptr || scene->children().size() != 1) return nullptr;
    return dynamic_cast<Screen*>(scene->children().front().get());
}

}  // namespace testsupport
