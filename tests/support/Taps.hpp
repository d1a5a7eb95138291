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

// A touch down and up at the centre of the node's box, with no frame between.
inline void tapNode(engine::Engine& engine, const engine::Node& node) {
    const engine::Vec2 world = centreOf(node);
    const std::vector<engine::Touch> touch{{0, {world.x, engine.windowSize().height - world.y}}};
    engine.handleTouches(engine::TouchPhase::Began, touch);
    engine.handleTouches(engine::TouchPhase::Ended, touch);
}

// The first screen of the running scene as Screen, or null.
template <class Screen>
Screen* runningScreen(const engine::Engine& engine) {
    const engine::Scene* scene = engine.runningScene();
    if (scene == nullptr || scene->children().empty()) return nullptr;
    return dynamic_cast<Screen*>(scene->children().front().get());
}

}  // namespace testsupport
