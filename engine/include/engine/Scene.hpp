#pragma once

#include <memory>

#include "engine/Node.hpp"

namespace engine {

// The root of a running tree; anchored at its lower-left corner, window-sized.
class Scene : public Node {
public:
    Scene();
    [[nodiscard]] static std::unique_ptr<Scene> create() { return std::make_unique<Scene>(); }
};

// The base of every screen; anchored at its lower-left corner, window-sized.
class Layer : public Node {
public:
    Layer();
    // The layer's own set-up; false when it fails.
    virtual bool init();

    // Makes the next `count` layer set-ups fail, so tests reach the failure paths.
    static void failNextInits(int count);

private:
    static int failures_;
};

}  // namespace engine
