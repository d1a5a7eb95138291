#pragma once

namespace host {

// Paces a window's frames in real time at the game's frame interval, on the monotonic clock.
// A frame that comes late (a stalled machine, a dragged window) advances the game by at most
// MaxFramesPerStep intervals, so that nothing jumps.
class FramePacer {
public:
    static constexpr float MaxFramesPerStep = 4.0f;

    FramePacer();

    // The delta of the frame that starts now: the real time since the last frame began, at
    // most MaxFramesPerStep intervals; 0 for the first frame, and the first after a pause.
    float beginFrame(float interval);
    // Sleeps until the next frame is due, one interval after the last was; a frame that fell
    // more than an interval behind is not made up for.
    void waitForNextFrame(float interval);
    // No frame runs for a while (the application is in the background): the next frame's
    // delta is 0.
    void pause() { lastFrame_ = -1; }

    // Seconds on the monotonic clock since the pacer was made.
    double elapsedSeconds() const;

    static double monotonicSeconds();

private:
    double start_;
    double lastFrame_ = -1;
    double nextFrame_;
};

}  // namespace host
