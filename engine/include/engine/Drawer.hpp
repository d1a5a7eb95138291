#pragma once

namespace engine {

class Engine;

// Draws the running scene at the end of each frame step.
class Drawer {
public:
    virtual ~Drawer() = default;
    virtual void drawFrame(Engine& engine) = 0;
};

}  // namespace engine
