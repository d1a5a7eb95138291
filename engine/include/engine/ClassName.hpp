#pragma once

#include <optional>
#include <string>

namespace engine {

class Node;
class Scene;

// The class name of the node's dynamic type without its namespace: "MainMenu", "Picture".
// Namespaces inside template arguments stay.
std::string classNameOf(const Node& node);

// The class name of the screen a scene holds (its first child); none for an empty scene.
std::optional<std::string> screenNameOf(const Scene& scene);

}  // namespace engine
