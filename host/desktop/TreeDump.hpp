#pragma once

#include <optional>
#include <string>

namespace engine {
class Engine;
class Node;
class Scene;
}  // namespace engine

namespace host {

// The class name of the node's dynamic type without its namespace: "MainMenu", "Picture".
std::string typeNameOf(const engine::Node& node);

// The class name of the screen a scene holds (its first child), if it holds one.
std::optional<std::string> screenNameOf(const engine::Scene& scene);

// The node and its subtree as the protocol's tree: type, picture, text, place, scale,
// rotation, z, tag, visibility, opacity, world box, listener, running actions, children.
std::string treeJson(const engine::Node& node, engine::Engine& engine);

}  // namespace host
