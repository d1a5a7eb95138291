/*
 * Drives a picture-match process with batches of commands until it has run the requested number of
 * frames, and fails the run when a reply, an event, standard error or the memory in use breaks a
 * rule. Moves supplies each batch; Run sends it through ChildProcess, waits for the replies in
 * order and tells Moves of the scenes and trees that arrive meanwhile. The frame number read from
 * the events ties it together: it ends the loop, dates the memory samples and appears in the
 * report. A broken rule is thrown, and runMonkey turns it into a report and an exit code.
 */
#include "Monkey.hpp"

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "ChildProcess.hpp"
#include "Moves.hpp"
#include "common/JsonValue.hpp"

namespace monkey {

namespace {

namespace fs = std::filesystem;
using tools::JsonValue;

// What the sanitizers print when they find something; any of it on standard error fails.
constexpr std::string_view SanitizerMarks[] = {"ERROR: AddressSanitizer",
                                               "runtime error:", "LeakSanitizer"};
// How many lines of standard error are kept for the report of a failure.
constexpr std::size_t ErrorTail = 60;
// With fewer settled samples than this, growth is not judged. At 30 each third has ten samples, so
// no median is taken of an empty list.
constexpr std::size_t MinSamplesForGrowth = 30;
// Growth below this is the game warming up (pictures decoded, sounds loaded), not a leak.
constexpr double GrowthFloorMegabytes = 64;
// Growth allowed as a share of the first third's median. It exceeds the floor of 64 MB once that
// median is above 256 MB.
constexpr double GrowthShare = 0.25;
// AddressSanitizer keeps freed memory in quarantine (256 MB unless ASAN_OPTIONS says
// otherwise) and the quarantine fills over a run: that much growth is allowed on top.
constexpr double QuarantineMegabytes = 256;
// After quit: the leak check at exit under the sanitizers takes a few seconds.
constexpr int ExitSeconds = 120;

// A check that did not hold. Its text becomes the reason printed by reportFailure().
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Keeps a long line, such as a whole tree event, from flooding the message of a failure.
std::string clip(std::string_view s, std::size_t most = 300) {
    if (s.size() <= most) return std::string(s);
    return std::string(s.substr(0, most)) + "...";
}

double megabytes(long kilobytes) { return static_cast<double>(kilobytes) / 1024.0; }

// Takes kilobytes and gives megabytes. The list must not be empty; of an even number of values the
// upper middle one is taken, so 10, 20, 30, 40 gives the 30. The parameter is a copy, so sorting
// leaves the caller's samples in order.
double median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return megabytes(values[values.size() / 2]);
}

// One run of the program from start to verdict. play() goes first and once; then exactly one of
// the two reports follows, reading the counters and samples that play() left, also when it stopped
// halfway.
class Run {
public:
    Run(const MonkeyOptions& options, fs::path scratch)
        : options_(options),
          scratch_(std::move(scratch)),
          script_(scratch_ / "commands.txt"),
          moves_(options.seed, static_cast<float>(options.windowWidth),
                 static_cast<float>(options.windowHeight), scratch_) {}

    // Throws Failure when a check does not hold.
    void play() {
        std::vector<std::string> arguments{
            options_.program,
            "--headless",
            "--window",
            std::to_string(options_.windowWidth) + "x" + std::to_string(options_.windowHeight),
            "--settings",
            (scratch_ / "settings").string()};
        // The extra arguments go last, after the ones the monkey sets itself.
        arguments.insert(arguments.end(), options_.extra.begin(), options_.extra.end());
        try {
            child_ = std::make_unique<ChildProcess>(arguments);
        } catch (const std::runtime_error& e) {
            // child_ is still empty here, which is why reportFailure() tests it before stopping
            // anything.
            throw Failure(e.what());
        }
        // Frames run only on command, so a run that sends none for this long is stuck.
        std::int64_t idleBatches = 0;
        // The number of batches is open: the loop ends by the frame that the program reports, not
        // by what was sent.
        while (lastFrame_ < options_.frames) {
            const std::int64_t before = lastFrame_;
            exchange(moves_.next());
            sampleMemory();
            // Any progress in frames resets the count, so only an unbroken row of batches without
            // a frame ends the run.
            idleBatches = lastFrame_ == before ? idleBatches + 1 : 0;
            if (idleBatches > 2000) throw Failure("no frame ran in 2000 rounds of commands");
        }
        finish();
        checkGrowth();
    }

    // A failed run: stop the program, then tell what is needed to see the failure again.
    void reportFailure(const std::string& reason) {
        if (child_) {
            // A sanitizer's report goes on after its first line; let it end.
            child_->kill();
            (void)child_->wait(Clock::now() + std::chrono::seconds(5));
            // Unchecked, because a sanitizer's mark found here would throw out of the report
            // itself. The lines are only gathered for the tail printed below.
            takeErrorLines(false);
        }
        std::printf("monkey: FAILED at frame %lld (seed %llu): %s\n",
                    static_cast<long long>(lastFrame_),
                    static_cast<unsigned long long>(options_.seed), reason.c_str());
        printProgress();
        std::printf("monkey: every line sent is in %s; the last %zu:\n",
                    (scratch_ / "commands.txt").c_str(), recent_.size());
        for (const std::string& line : recent_) std::printf("    %s\n", line.c_str());
        if (!errorTail_.empty()) {
            std::printf("monkey: the last lines of picture-match's standard error:\n");
            for (const std::string& line : errorTail_) std::printf("    %s\n", line.c_str());
        }
        std::printf("monkey: to run it again: monkey --seed %llu --frames %lld --window %dx%d\n",
                    static_cast<unsigned long long>(options_.seed),
                    static_cast<long long>(options_.frames), options_.windowWidth,
                    options_.windowHeight);
    }

    void reportSuccess() {
        std::printf("monkey: passed (seed %llu)\n", static_cast<unsigned long long>(options_.seed));
        printProgress();
    }

private:
    // Shared by both reports. After an early failure there may be no screens or samples yet, so
    // each part copes with an empty list.
    void printProgress() {
        std::printf("monkey: %lld frames, %lld commands; screens seen:",
                    static_cast<long long>(lastFrame_), static_cast<long long>(commands_));
        if (screens_.empty()) std::printf(" none");
        for (const auto& [screen, count] : screens_) std::printf(" %s (%d)", screen.c_str(), count);
        std::printf("\n");
        if (!samples_.empty()) {
            long peak = 0;
            for (const Sample& s : samples_) peak = std::max(peak, s.kilobytes);
            std::printf(
                "monkey: resident set: first %.0f MB, last %.0f MB, peak %.0f MB "
                "(ceiling %ld MB), %zu samples%s\n",
                megabytes(samples_.front().kilobytes), megabytes(samples_.back().kilobytes),
                megabytes(peak), options_.rssLimitMegabytes, samples_.size(), growthNote_.c_str());
        }
        // Pushes the text out now, so that it is not held back when standard output is a file or a
        // pipe.
        std::fflush(stdout);
    }

    // Sends one batch in a single write and returns once every expected reply has come. A line
    // with a word awaits a done, one marked as an error awaits an error, one with both awaits the
    // error and then the done, and one with neither awaits nothing.
    void exchange(const std::vector<Line>& lines) {
        std::deque<Line> expected;
        std::string text;
        for (const Line& line : lines) {
            text += line.text + '\n';
            script_ << line.text << '\n';
            recent_.push_back(line.text);
            // Only the newest `history` lines stay in memory for the report; the script file holds
            // them all.
            if (recent_.size() > static_cast<std::size_t>(options_.history)) recent_.pop_front();
            if (!line.word.empty() || line.error) expected.push_back(line);
            if (!line.word.empty()) ++commands_;
        }
        // Flushed before the program sees the batch, so the file already holds the commands that
        // make it crash or hang.
        script_.flush();
        child_->send(text);
        awaitReplies(expected);
    }

    // Reads events until the queue of expected replies is empty. The deadline is renewed only by a
    // reply: a program that keeps printing scenes or trees but never answers still runs out of
    // time.
    void awaitReplies(std::deque<Line>& expected) {
        auto deadline = replyDeadline();
        while (!expected.empty()) {
            const std::optional<std::string> line = child_->nextLine(deadline);
            // Checked before the missing line is looked at, so that a crash is reported by its
            // sanitizer message rather than as a missing reply.
            takeErrorLines(true);
            if (!line) {
                const std::string what = "`" + expected.front().text + "`";
                // Output still open means the program is there but silent. Otherwise it closed its
                // output, and a short wait collects how it ended.
                if (child_->isOutputOpen()) {
                    throw Failure("no reply to " + what + " within " +
                                  std::to_string(static_cast<int>(options_.replySeconds)) + " s");
                }
                const auto status = child_->wait(Clock::now() + std::chrono::seconds(5));
                // The wait drained standard error to its end, so a sanitizer's last words may only
                // have come in now; they take precedence over the plain message below.
                takeErrorLines(true);
                throw Failure("picture-match ended before it replied to " + what +
                              (status ? " (" + status->describe() + ")" : ""));
            }
            if (handleEvent(*line, expected)) deadline = replyDeadline();
        }
    }

    // Counted in milliseconds so that fractions survive: 2.5 seconds become 2500 ms.
    Clock::time_point replyDeadline() const {
        return Clock::now() +
               std::chrono::milliseconds(static_cast<long long>(options_.replySeconds * 1000));
    }

    // True when the event was a reply that the monkey waited for.
    bool handleEvent(const std::string& line, std::deque<Line>& expected) {
        // Every line of standard output must be an event with a name, t and frame; a stray print
        // from the program fails the run.
        const std::optional<JsonValue> event = JsonValue::parse(line);
        if (!event || !event->isObject()) {
            throw Failure("a line of standard output is no JSON object: " + clip(line));
        }
        const std::string name = event->text("event");
        const JsonValue& t = (*event)["t"];
        const JsonValue& frame = (*event)["frame"];
        if (name.empty() || !t.isNumber() || !frame.isNumber()) {
            throw Failure("an event without its name, t or frame: " + clip(line));
        }
        // Equal values are fine, since several events can belong to one moment. As lastTime_
        // starts at 0, a negative t fails at once.
        if (t.asNumber() < lastTime_) {
            throw Failure("\"t\" went back from " + std::to_string(lastTime_) + ": " + clip(line));
        }
        if (frame.asNumber() < static_cast<double>(lastFrame_)) {
            throw Failure("\"frame\" went back from " + std::to_string(lastFrame_) + ": " +
                          clip(line));
        }
        // Updated before the event is handled, so that a failure thrown further down is reported
        // at the frame of this event.
        lastTime_ = t.asNumber();
        lastFrame_ = static_cast<std::int64_t>(frame.asNumber());

        if (name == "scene") {
            const std::string screen = event->text("screen");
            const auto seen = std::find_if(screens_.begin(), screens_.end(),
                                           [&](const auto& s) { return s.first == screen; });
            if (seen != screens_.end()) {
                ++seen->second;
            } else {
                screens_.emplace_back(screen, 1);
            }
            moves_.sawScene();
        } else if (name == "tree") {
            if (!event->has("scene")) {
                throw Failure("a tree event without its scene: " + clip(line));
            }
            moves_.sawTree((*event)["scene"]);
        } else if (name == "error") {
            // Replies must come in the order of the lines sent, so only the front of the queue can
            // be answered. An error that its line did not announce is a failure.
            if (expected.empty() || !expected.front().error) {
                throw Failure("error \"" + event->text("message") + "\" for " +
                              (expected.empty() ? std::string("no line")
                                                : "`" + expected.front().text + "`"));
            }
            // A line without a word is settled by its error alone. One with a word stays at the
            // front with its flag cleared, and the done that follows removes it.
            if (expected.front().word.empty()) {
                expected.pop_front();
            } else {
                expected.front().error = false;  // the done comes next
            }
            return true;
        } else if (name == "done") {
            const std::string command = event->text("command");
            // Three ways to be wrong: nothing was awaited, the done names another command, or the
            // announced error has not come first.
            if (expected.empty() || expected.front().word != command || expected.front().error) {
                throw Failure("done for \"" + command + "\" while the monkey waited for " +
                              (expected.empty() ? std::string("nothing")
                               : expected.front().error
                                   ? "an error for `" + expected.front().text + "`"
                                   : "the done of `" + expected.front().text + "`"));
            }
            expected.pop_front();
            return true;
        }
        // Scenes, trees and events of other names are no replies, so the caller's deadline stays
        // as it is.
        return false;
    }

    // Moves new lines of standard error into the tail and, when `check` is set, throws at the
    // first sanitizer mark. The line joins the tail before the test, so the report shows it too.
    void takeErrorLines(bool check) {
        for (std::string& line : child_->takeErrorLines()) {
            errorTail_.push_back(line);
            if (errorTail_.size() > ErrorTail) errorTail_.pop_front();
            if (!check) continue;
            for (std::string_view mark : SanitizerMarks) {
                if (line.find(mark) != std::string::npos) {
                    throw Failure("a sanitizer's report on standard error: " + clip(line));
                }
            }
        }
    }

    // Runs after each batch. A process that is already gone gives no figure and is not judged
    // here; the next exchange notices its end.
    void sampleMemory() {
        const std::optional<long> kilobytes = child_->residentKilobytes();
        if (!kilobytes) return;
        // Looked up once, with the first sample; checkGrowth() uses the answer to allow for the
        // quarantine.
        if (samples_.empty()) sanitized_ = child_->maps("libasan");
        // Stored before the ceiling is tested, so that the sample which breaks it counts in the
        // printed peak.
        samples_.push_back({lastFrame_, *kilobytes});
        if (megabytes(*kilobytes) > static_cast<double>(options_.rssLimitMegabytes)) {
            throw Failure("the resident set reached " + std::to_string(*kilobytes / 1024) +
                          " MB, above the ceiling of " +
                          std::to_string(options_.rssLimitMegabytes) + " MB");
        }
    }

    // Ends the program in order: quit must be answered, then the input is closed and the process
    // gets time to exit. The memory is no longer sampled from here on.
    void finish() {
        exchange({Line{"quit", "quit"}});
        child_->closeInput();
        const auto status = child_->wait(Clock::now() + std::chrono::seconds(ExitSeconds));
        // With an empty queue any further done or error is a failure, while other events still
        // pass through the usual checks of t and frame.
        std::deque<Line> none;
        while (const auto line = child_->nextLine(Clock::now())) handleEvent(*line, none);
        // Comes before the checks of the exit status, so that a leak found at exit is reported as
        // such and not just as a bad exit code.
        takeErrorLines(true);
        if (!status) {
            throw Failure("picture-match did not end within " + std::to_string(ExitSeconds) +
                          " s of quit");
        }
        if (!status->exited || status->code != 0) {
            throw Failure("picture-match ended with " + status->describe() + " after quit");
        }
    }

    // Steady growth: after the first fifth of the run (pictures of new screens load there),
    // the median of each third of the samples above the one before, the last well above
    // the first.
    void checkGrowth() {
        std::vector<long> settled;
        for (const Sample& s : samples_) {
            // With 1000 frames the samples from frame 200 on count. Multiplying instead of
            // dividing avoids rounding when the frames are no multiple of five.
            if (s.frame * 5 >= options_.frames) settled.push_back(s.kilobytes);
        }
        if (settled.size() < MinSamplesForGrowth) return;
        // The last third takes the remainder: 32 samples split into 10, 10 and 12.
        const std::size_t third = settled.size() / 3;
        const double a = median({settled.begin(), settled.begin() + third});
        const double b = median({settled.begin() + third, settled.begin() + 2 * third});
        const double c = median({settled.begin() + 2 * third, settled.end()});
        // A first median of 400 MB allows 100 MB of growth, one of 200 MB the floor of 64 MB.
        // Under AddressSanitizer the quarantine is added, so 400 MB then allows 356 MB by default.
        const double allowance = std::max(GrowthFloorMegabytes, GrowthShare * a) +
                                 (sanitized_ ? quarantineMegabytes() : 0.0);
        char note[160];
        std::snprintf(note, sizeof note,
                      "; medians of the thirds after the first fifth %.0f, %.0f, %.0f MB "
                      "(growth allowed %.0f MB)",
                      a, b, c, allowance);
        // Set before the verdict, so that printProgress() shows the medians after a passed run as
        // well.
        growthNote_ = note;
        // Both conditions are needed: a single jump that then levels off, or a slow rise within
        // the allowance, does not count as a leak. The substr drops the leading "; ", which is
        // only there to join the note to the line of progress.
        if (a < b && b < c && c - a > allowance) {
            throw Failure("the resident set grew all through the run: " + growthNote_.substr(2));
        }
    }

    // Reads the size from the environment that the program inherits. In
    // "quarantine_size_mb=64:detect_leaks=1" atof stops at the colon and gives 64.
    static double quarantineMegabytes() {
        const char* asan = std::getenv("ASAN_OPTIONS");
        const std::string_view options = asan != nullptr ? asan : "";
        const std::string_view key = "quarantine_size_mb=";
        const std::size_t at = options.find(key);
        if (at == std::string_view::npos) return QuarantineMegabytes;
        return std::atof(std::string(options.substr(at + key.size())).c_str());
    }

    // The resident set after a batch, with the last frame reported by then.
    struct Sample {
        std::int64_t frame;
        long kilobytes;
    };

    // A reference, so the options must outlive the run.
    const MonkeyOptions& options_;
    // Must stay declared before script_ and moves_: members are built in this order, and both are
    // built from this path.
    fs::path scratch_;
    std::ofstream script_;
    Moves moves_;
    std::unique_ptr<ChildProcess> child_;
    std::deque<std::string> recent_;
    std::deque<std::string> errorTail_;
    std::vector<std::pair<std::string, int>> screens_;  // in the order first seen, with counts
    std::vector<Sample> samples_;
    std::string growthNote_;
    bool sanitized_ = false;  // the program is built with AddressSanitizer
    double lastTime_ = 0;
    // Set only from events, never from what was sent, so it tells how far the program really got.
    std::int64_t lastFrame_ = 0;
    std::int64_t commands_ = 0;
};

// Makes a new directory of its own for each run, so that runs side by side do not share files.
fs::path makeScratch() {
    std::error_code error;
    fs::path base = fs::temp_directory_path(error);
    if (error) base = "/tmp";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable string, which
    // then holds the result.
    std::string pattern = (base / "monkey-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    return pattern;
}

}  // namespace

// Returns 0 when the run passed, 1 when it failed and 2 when the scratch directory could not be
// made, in which case nothing was started.
int runMonkey(const MonkeyOptions& options) {
    const bool ownScratch = options.scratch.empty();
    fs::path scratch = options.scratch;
    try {
        if (ownScratch) {
            scratch = makeScratch();
        } else {
            fs::create_directories(scratch);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "monkey: %s\n", e.what());
        return 2;
    }
    std::printf("monkey: seed %llu, %lld frames, window %dx%d, program %s, scratch %s\n",
                static_cast<unsigned long long>(options.seed),
                static_cast<long long>(options.frames), options.windowWidth, options.windowHeight,
                options.program.c_str(), scratch.c_str());
    // Shows the seed before the long run begins, even when the output is redirected, so that it is
    // known if the monkey itself is stopped.
    std::fflush(stdout);
    Run run(options, scratch);
    try {
        // Catches every standard exception, not just Failure, so that an unexpected one also leads
        // to a report with the seed.
        run.play();
    } catch (const std::exception& failure) {
        run.reportFailure(failure.what());
        return 1;
    }
    run.reportSuccess();
    // Only a directory made here is removed, and only after a pass: a failed run returned above
    // and keeps its script. An error in the removal does not change the result.
    if (ownScratch) {
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    return 0;
}

}  // namespace monkey
