/*
 * Holds the current application and the drawing context's attributes in file-local variables,
 * which static functions read and write without an object.
 */
#include "engine/Application.hpp"

#include <cassert>

namespace engine {

namespace {
Application* currentApplication = nullptr;
ContextAttributes attributes;
}  // namespace

void DrawingSurface::setContextAttributes(const ContextAttributes& a) { attributes = a; }
ContextAttributes DrawingSurface::contextAttributes() { return attributes; }

Application::Application() {
    assert(currentApplication == nullptr && "one application at a time");
    currentApplication = this;
}

Application::~Application() {
    // Clears the pointer only if it still names this object, leaving another application current.
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::current() { return currentApplication; }

}  // namespace engine
