#pragma once

#include <SDL.h>

#include <map>

#include "engine/Geometry.hpp"
#include "engine/Touch.hpp"

namespace host {

class Session;

// Turns SDL's mouse and finger events into the engine's touches: the left mouse button is
// touch 0 while it is held, and each finger on a touch screen takes an id from 1 up for as
// long as it is down (ids start at 1 again once every finger is up).
class SdlTouchInput {
public:
    explicit SdlTouchInput(Session& session) : session_(session) {}

    // Passes a mouse or finger event on as a touch; other events are left alone.
    void handle(const SDL_Event& event);

    // Puts a left-button event (down, motion with the button held, up) at a view point on
    // SDL's queue, so that a scripted click takes the road of a real one.
    static void pushMouse(SDL_Window* window, Uint32 type, engine::Vec2 at);

private:
    void mouse(engine::TouchPhase phase, int x, int y);
    void finger(engine::TouchPhase phase, const SDL_TouchFingerEvent& f);

    Session& session_;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
};

}  // namespace host
