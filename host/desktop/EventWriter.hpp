#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "engine/Log.hpp"

namespace host {

class JsonWriter;

// Where the program's events go. Headless, each is one JSON object a line on standard
// output, with the engine time "t" and the frames run so far; in a window a person reads
// them: a line for each host call and change of screen, log lines and errors on standard
// error, the rest left out. Safe to call from any thread (a picture decode logs from a
// worker); lines never interleave.
class EventWriter {
public:
    enum class Style { Json, Lines };

    EventWriter(Style style, std::FILE* out, std::FILE* diagnostics);

    Style style() const { return style_; }

    void log(engine::LogPriority priority, std::string_view tag, std::string_view text);
    void host(std::string_view method);
    void effectPlay(std::string_view file, bool loop, float pitch, float pan, float gain);
    void effectStopAll();
    void musicPlay(std::string_view file, bool loop);
    void musicPause();
    void musicResume();
    void settingsSet(std::string_view key, bool value);
    void settingsFlush();
    void scene(std::optional<std::string> screen);
    void tree(std::string_view sceneJson);  // the running scene's tree, or "null"
    void done(std::string_view command);
    void error(std::string_view message);
    // A line for a person (window mode, the demo), on standard output in both styles.
    void note(std::string_view text);

    // Frames and time of the engine as other threads see them; the main thread reads the
    // engine itself, so that events inside a frame step carry that step's time.
    void publishClock(double time, std::uint64_t frame);

private:
    void beginEvent(JsonWriter& json, std::string_view name);
    // One JSON event line on standard output: the name, the time and the frame, then what
    // `fields` writes.
    template <class Fields>
    void emitJson(std::string_view name, const Fields& fields);
    // The same for an event that only the protocol hears of: a window leaves it out.
    template <class Fields>
    void emitForProtocol(std::string_view name, const Fields& fields);
    void emit(const std::string& line, std::FILE* to);

    Style style_;
    std::FILE* out_;
    std::FILE* diagnostics_;
    std::mutex mutex_;
    std::thread::id mainThread_;
    std::atomic<double> time_{0.0};
    std::atomic<std::uint64_t> frame_{0};
};

// What the host would do for each host activity method, for the window's lines.
std::string_view describeHostMethod(std::string_view method);

}  // namespace host
