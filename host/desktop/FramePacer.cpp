/*
 * Measures frame deltas and sleeps between frames, using seconds on one clock throughout. The last
 * start and the next due time are separate marks, so capping a delta or pausing does not move the
 * schedule.
 */
#include "desktop/FramePacer.hpp"

#include <time.h>

#include <algorithm>
#include <cerrno>

namespace host {

namespace {

void sleepUntil(double seconds) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds);
    until.tv_nsec = static_cast<long>((seconds - static_cast<double>(until.tv_sec)) * 1e9);
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

}  // namespace

double FramePacer::monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

FramePacer::FramePacer() : start_(monotonicSeconds()), nextFrame_(start_) {}

float FramePacer::beginFrame(float interval) {
    const double now = monotonicSeconds();
    const float delta = lastFrame_ < 0 ? 0.0f
                                       : std::min(static_cast<float>(now - lastFrame_),
                                                  interval * MaxFramesPerStep);
    lastFrame_ = now;
    return delta;
}

void FramePacer::waitForNextFrame(float interval) {
    // With interval 0.02, last due time 1.00 and the clock at 1.50, the due time becomes 1.48: no
    // sleep now, and the next frame is due at 1.50.
    nextFrame_ = std::max(nextFrame_ + interval, monotonicSeconds() - interval);
    sleepUntil(nextFrame_);
}

double FramePacer::elapsedSeconds() const { return monotonicSeconds() - start_; }

}  // namespace host
