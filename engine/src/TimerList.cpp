#include "TimerList.hpp"

#include <algorithm>

namespace engine {

void TimerList::add(Node& node, TimerCallback callback, float interval, bool repeat) {
    ++node.timerEntries_;
    entries_.push_back({&node, std::move(callback), interval, repeat});
}

void TimerList::drop(Entry& entry) {
    if (entry.node == nullptr) return;
    --entry.node->timerEntries_;
    entry.node = nullptr;
    dirty_ = true;
}

void TimerList::removeAll(Node& node) {
    if (node.timerEntries_ == 0) return;
    for (Entry& e : entries_) {
        if (e.node == &node) drop(e);
    }
}

void TimerList::advance(float delta) {
    // Timers scheduled during the walk start counting at the next frame.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (e.node == nullptr || !e.node->isRunning()) continue;
        e.elapsed += delta;
        if (e.elapsed + 1e-7 < e.interval) continue;
        const auto elapsed = static_cast<float>(e.elapsed);
        if (e.repeat) {
            // At most once a frame; time beyond one interval is not made up.
            e.elapsed = std::min(e.elapsed - e.interval, static_cast<double>(e.interval));
        } else {
            drop(e);
        }
        // The call may add timers (reallocating the list): copy the call-back first.
        TimerCallback callback = entries_[i].callback;
        callback(elapsed);
    }
    if (dirty_) {
        std::erase_if(entries_, [](const Entry& e) { return e.node == nullptr; });
        dirty_ = false;
    }
}

}  // namespace engine
