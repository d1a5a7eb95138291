/*
 * Turns program events into text lines and writes them to one of two streams, in a style fixed at
 * construction. An event method either builds a plain line itself or passes a lambda that adds its
 * own members to emitJson, which wraps them in an object opened by beginEvent. Both routes end in
 * emit, where one mutex covers the text, the newline and the flush. Lines are built before the
 * lock is taken, so threads wait for each other's output but not for each other's formatting.
 */
#include "desktop/EventWriter.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "desktop/JsonWriter.hpp"
#include "engine/Engine.hpp"

namespace host {

// The constructing thread is remembered as the main one, and only that thread will read the engine
// directly, so build the writer on the thread that steps the engine. The streams are borrowed and
// are not closed here.
EventWriter::EventWriter(Style style, std::FILE* out, std::FILE* diagnostics)
    : style_(style),
      out_(out),
      diagnostics_(diagnostics),
      mainThread_(std::this_thread::get_id()) {}

// The two stores are independent: a worker that logs between them can pair the new time with the
// previous frame number. Relaxed order also means that seeing a new value here says nothing about
// other memory.
void EventWriter::publishClock(double time, std::uint64_t frame) {
    time_.store(time, std::memory_order_relaxed);
    frame_.store(frame, std::memory_order_relaxed);
}

// Leaves the object open so that the caller can add members; emitJson closes it.
void EventWriter::beginEvent(JsonWriter& json, std::string_view name) {
    double time = time_.load(std::memory_order_relaxed);
    std::uint64_t frame = frame_.load(std::memory_order_relaxed);
    // Other threads keep the published pair, since reading the engine while it steps would be a
    // data race. The main thread keeps it too while no engine exists, which gives 0 and 0 until
    // the first publishClock.
    if (std::this_thread::get_id() == mainThread_) {
        if (const engine::Engine* engine = engine::Engine::currentOrNull()) {
            time = engine->time();
            frame = engine->frameCount();
        }
    }
    // Microseconds are plenty, and 0.016667 reads better than 0.016666667535901070.
    json.beginObject().key("event").value(name);
    json.key("t").value(std::round(time * 1e6) / 1e6);
    json.key("frame").value(frame);
}

// The lambda runs before this returns, so callers may capture their arguments by reference. It
// must close whatever it opens, because endObject here closes only the event itself.
template <class Fields>
void EventWriter::emitJson(std::string_view name, const Fields& fields) {
    JsonWriter json;
    beginEvent(json, name);
    fields(json);
    json.endObject();
    emit(json.str(), out_);
}

template <class Fields>
void EventWriter::emitForProtocol(std::string_view name, const Fields& fields) {
    // Leaving before emitJson means that a window spends nothing on formatting these events.
    if (style_ == Style::Lines) return;
    emitJson(name, fields);
}

void EventWriter::emit(const std::string& line, std::FILE* to) {
    // Each stdio call locks the stream only for itself, so without this lock another thread's text
    // could land between a line and its newline.
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), to);
    std::fputc('\n', to);
    // A reader on the other end of a pipe acts on each line as it comes.
    std::fflush(to);
}

void EventWriter::log(engine::LogPriority priority, std::string_view tag, std::string_view text) {
    if (style_ == Style::Lines) {
        std::string line(1, engine::logPriorityLetter(priority));
        line += '/';
        line += tag;
        line += ": ";
        line += text;
        emit(line, diagnostics_);
        return;
    }
    // A bare char would promote to int and pick the numeric overload, writing 73 for 'I'; the
    // terminated array makes it a string.
    const char letter[2] = {engine::logPriorityLetter(priority), '\0'};
    emitJson("log", [&](JsonWriter& json) {
        json.key("priority").value(letter).key("tag").value(tag).key("text").value(text);
    });
}

void EventWriter::host(std::string_view method) {
    if (style_ == Style::Lines) {
        // The description appears only in this style. The JSON event carries the bare method name,
        // so rewording the table does not change the protocol.
        emit("host: " + std::string(method) + " - " + std::string(describeHostMethod(method)),
             out_);
        return;
    }
    emitJson("host", [&](JsonWriter& json) { json.key("method").value(method); });
}

void EventWriter::effectPlay(std::string_view file, bool loop, float pitch, float pan, float gain) {
    emitForProtocol("effect", [&](JsonWriter& json) {
        // The literal "play" is written as text because JsonWriter has a const char* overload;
        // with string_view alone, the pointer would convert to bool and come out as true.
        json.key("op").value("play").key("file").value(file).key("loop").value(loop);
        json.key("pitch").value(pitch).key("pan").value(pan).key("gain").value(gain);
    });
}

void EventWriter::effectStopAll() {
    emitForProtocol("effect", [](JsonWriter& json) { json.key("op").value("stop-all"); });
}

void EventWriter::musicPlay(std::string_view file, bool loop) {
    emitForProtocol("music", [&](JsonWriter& json) {
        json.key("op").value("play").key("file").value(file).key("loop").value(loop);
    });
}

void EventWriter::musicPause() {
    emitForProtocol("music", [](JsonWriter& json) { json.key("op").value("pause"); });
}

void EventWriter::musicResume() {
    emitForProtocol("music", [](JsonWriter& json) { json.key("op").value("resume"); });
}

void EventWriter::settingsSet(std::string_view key, bool value) {
    emitForProtocol("settings", [&](JsonWriter& json) {
        json.key("op").value("set").key("key").value(key).key("value").value(value);
    });
}

void EventWriter::settingsFlush() {
    emitForProtocol("settings", [](JsonWriter& json) { json.key("op").value("flush"); });
}

void EventWriter::scene(std::optional<std::string> screen) {
    if (style_ == Style::Lines) {
        emit("scene: " + screen.value_or("(empty)"), out_);
        return;
    }
    emitJson("scene", [&](JsonWriter& json) {
        // Each branch below must write exactly one value after this key, or the object is
        // malformed.
        json.key("screen");
        if (screen) {
            json.value(*screen);
        } else {
            json.null();
        }
    });
}

void EventWriter::tree(std::string_view sceneJson) {
    if (style_ == Style::Lines) {
        emit(std::string(sceneJson), out_);
        return;
    }
    // The tree goes in unescaped, so it must be one complete JSON value without line breaks to
    // keep the event on a single line.
    emitJson("tree", [&](JsonWriter& json) { json.key("scene").raw(sceneJson); });
}

void EventWriter::done(std::string_view command) {
    emitForProtocol("done", [&](JsonWriter& json) { json.key("command").value(command); });
}

void EventWriter::error(std::string_view message) {
    if (style_ == Style::Lines) {
        emit("error: " + std::string(message), diagnostics_);
        return;
    }
    emitJson("error", [&](JsonWriter& json) { json.key("message").value(message); });
}

void EventWriter::note(std::string_view text) { emit(std::string(text), out_); }

std::string_view describeHostMethod(std::string_view method) {
    // The views refer to string literals, so a returned description stays valid for the whole run.
    // Names are compared whole and with case, so the order of IntertialCall_Video and
    // IntertialCall does not matter.
    static constexpr std::pair<std::string_view, std::string_view> Descriptions[] = {
        {"TextToSpeech", "would speak a text aloud"},
        {"IntertialCall_Video", "would show a full-screen video advertisement"},
        {"IntertialCall", "would show a full-screen advertisement"},
        {"BannerShow_Header", "would show the advertising banner at the top"},
        {"BannerHide", "would hide the advertising banner"},
        {"BannerShow_Footer", "would show the advertising banner at the bottom"},
        {"TakeCamera", "would open the camera"},
        {"deleteiumage", "would delete the saved picture"},
        {"PostOnFaceBook", "would post about the game on a social network"},
        {"PostOnTwitter", "would post about the game on a short-message service"},
        {"PostOnEmail", "would open an e-mail about the game"},
        {"Share", "would open the share sheet to share the game"},
        {"ImageAddInJava", "would save the picture to the gallery"},
        {"MoreGame", "would open the more-games page"},
        {"RateGame", "would open the store page to rate the game"},
    };
    for (const auto& [name, text] : Descriptions) {
        if (name == method) return text;
    }
    return "unknown to the host, would do nothing";
}

}  // namespace host
