/*
 * Mouse and finger events arrive through handle and leave as single touches through
 * Session::touches. Mouse positions are passed on as they come, while finger positions are
 * fractions of the window and are scaled up first. pushMouse runs the other way: it queues an SDL
 * event that a later poll brings back to handle.
 */
#include "desktop/SdlTouchInput.hpp"

#include <cmath>

#include "desktop/Session.hpp"
#include "engine/Engine.hpp"

namespace host {

void SdlTouchInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            // Touch screens also send mouse events; their fingers come on their own.
            if (event.button.button != SDL_BUTTON_LEFT || event.button.which == SDL_TOUCH_MOUSEID)
                break;
            mouseDown_ = true;
            mouse(engine::TouchPhase::Began, event.button.x, event.button.y);
            break;
        case SDL_MOUSEMOTION:
            // Motion with no press behind it is mere hovering and makes no touch.
            if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) break;
            mouse(engine::TouchPhase::Moved, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONUP:
            // Only a press accepted above can be ended, so the engine never gets an Ended for
            // touch 0 without its Began.
            if (!mouseDown_ || event.button.button != SDL_BUTTON_LEFT ||
                event.button.which == SDL_TOUCH_MOUSEID) {
                break;
            }
            mouseDown_ = false;
            mouse(engine::TouchPhase::Ended, event.button.x, event.button.y);
            break;
        case SDL_FINGERDOWN:
            finger(engine::TouchPhase::Began, event.tfinger);
            break;
        case SDL_FINGERMOTION:
            finger(engine::TouchPhase::Moved, event.tfinger);
            break;
        case SDL_FINGERUP:
            finger(engine::TouchPhase::Ended, event.tfinger);
            break;
        default:
            break;
    }
}

// The event starts zeroed, so its mouse id is 0 and not SDL_TOUCH_MOUSEID, which handle would
// drop. SDL mouse positions are whole numbers here, so a point at 10.6 goes out as 11.
void SdlTouchInput::pushMouse(SDL_Window* window, Uint32 type, engine::Vec2 at) {
    SDL_Event event{};
    event.type = type;
    const int x = static_cast<int>(std::lround(at.x));
    const int y = static_cast<int>(std::lround(at.y));
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = SDL_GetWindowID(window);
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = SDL_GetWindowID(window);
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

void SdlTouchInput::mouse(engine::TouchPhase phase, int x, int y) {
    session_.touches(phase, {engine::Touch{0, {static_cast<float>(x), static_cast<float>(y)}}});
}

// Ids stay fixed while a finger is down and aren't reused while others remain: fingers 1 and 2 are
// down, 1 lifts, and the next to land is 3. Once the map is empty, counting starts at 1 again,
// which keeps 0 for the mouse.
void SdlTouchInput::finger(engine::TouchPhase phase, const SDL_TouchFingerEvent& f) {
    auto it = fingers_.find(f.fingerId);
    if (it == fingers_.end()) {
        // A move or lift of a finger whose landing was not seen has no id and is dropped.
        if (phase != engine::TouchPhase::Began) return;
        it = fingers_.emplace(f.fingerId, nextFinger_++).first;
    }
    // SDL gives finger positions from 0 to 1: x of 0.5 in a window 640 wide becomes 320.
    const engine::Size size = session_.engine().windowSize();
    // The touch takes a copy of the id, since the map entry may be erased before it is sent.
    const engine::Touch touch{it->second, {f.x * size.width, f.y * size.height}};
    if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) {
        fingers_.erase(it);
        if (fingers_.empty()) nextFinger_ = 1;
    }
    session_.touches(phase, {touch});
}

}  // namespace host
