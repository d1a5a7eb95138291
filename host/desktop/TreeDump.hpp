#pragma once

#include <string>

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace host {

// The node and its subtree as the protocol's tree: type, picture, text, place, scale,
// rotation, z, tag, visibility, opacity, world box, listener, running actions, children.
std::string treeJson(const engine::Node& node, engine::Engine& engine);

}  // namespace host
