#include "TimerList.hpp"

#include <algorithm>

namespace engine {

void TimerList::add(Node& node, TimerCallback callback, float interval, bool repeat) {
    Timer& timer = timers_.add(node);
    timer.callback = std::move(callback);
    timer.interval = interval;
    timer.repeat = repeat;
}

void TimerList::removeAll(Node& node) {
    timers_.forEachOf(node, [this](Timer& timer) { timers_.drop(timer); });
}

void TimerList::advance(float delta) {
    // Timers scheduled during the walk start counting at the next frame.
    const std::size_t count = timers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Timer& timer = timers_[i];
        if (timer.node == nullptr || !timer.node->isRunning()) continue;
        timer.elapsed += delta;
        if (timer.elapsed + 1e-7 < timer.interval) continue;
        const auto elapsed = static_cast<float>(timer.elapsed);
        if (timer.repeat) {
            // At most once a frame; time beyond one interval is not made up.
            timer.elapsed =
                std::min(timer.elapsed - timer.interval, static_cast<double>(timer.interval));
        } else {
            timers_.drop(timer);
        }
        // A timer keeps its place and its call-back until the walk is over, even when the
        // call drops it.
        timer.callback(elapsed);
    }
    timers_.compact();
}

}  // namespace engine
