#pragma once

namespace engine {

// Bits of the drawing surface the host creates.
struct ContextAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, samples = 0;
    friend bool operator==(const ContextAttributes&, const ContextAttributes&) = default;
};

// The drawing-surface class's attribute set, handed over before the surface is made.
class DrawingSurface {
public:
    static void setContextAttributes(const ContextAttributes& attributes);
    static ContextAttributes contextAttributes();
};

// The application object. Its one instance becomes the current application when it is
// constructed; the host calls its handlers through current().
class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    static Application* current();

    virtual void initContextAttributes() {}
    // Once, when launching has finished and the drawing surface exists.
    virtual bool onLaunch() = 0;
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;
};

}  // namespace engine
