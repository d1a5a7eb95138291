#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/JsonValue.hpp"

namespace monkey {

// One protocol line and what it must bring back.
struct Line {
    std::string text;
    std::string word;    // the command its done names; empty: no done (a line that is no command)
    bool error = false;  // an error event comes before the done, or alone
};

// A seeded source of numbers whose sequence is the same on every standard library.
class Dice {
public:
    explicit Dice(std::uint64_t seed) : engine_(seed) {}
    // 0 .. n-1; n > 0.
    std::uint64_t below(std::uint64_t n) { return engine_() % n; }
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    double uniform(double low, double high) {
        return low + (high - low) * static_cast<double>(engine_() >> 11) * 0x1.0p-53;
    }
    bool chance(double p) { return uniform(0, 1) < p; }

private:
    std::mt19937_64 engine_;
};

// The monkey's hand: picks the next few lines at random from what it last saw of the game
// (the boxes of the last tree, the fingers it holds down, whether the game is in the
// background), within limits well inside the protocol's.
class Moves {
public:
    static constexpr int MaxFingers = 5;
    static constexpr int MaxFrames = 120;
    static constexpr double MaxWaitSeconds = 3.0;

    Moves(std::uint64_t seed, float windowWidth, float windowHeight, std::filesystem::path scratch);

    // The next lines, sent together; their replies come back in order.
    std::vector<Line> next();
    // The running scene's tree: its node boxes are the targets of taps from now on.
    void sawTree(const tools::JsonValue& scene);
    // A new scene is running: the boxes are out of date, a tree is due.
    void sawScene() { treeDue_ = true; }

private:
    struct Point {
        double x, y;  // view pixels, origin top left
    };
    struct Box {
        double left, bottom, right, top;  // world coordinates, origin bottom left
    };
    struct Finger {
        int id;
        Point at;
    };

    Point pointOnNode();
    Point pointAnywhere();
    static std::string tapLine(Point at);
    std::string touchLine(const std::string& word, const std::vector<Finger>& touches);
    void track(const std::string& word, const std::vector<Finger>& touches);
    int freeId();
    void addPress(std::vector<Line>& lines, Point at);
    void addDrag(std::vector<Line>& lines);
    void addTouches(std::vector<Line>& lines);
    void addTimeStep(std::vector<Line>& lines);
    void addNonsense(std::vector<Line>& lines);
    void addScreenshot(std::vector<Line>& lines);
    static std::string number(double value);

    Dice dice_;
    float width_;
    float height_;
    std::filesystem::path scratch_;
    std::vector<Box> boxes_;       // of the last tree, those that reach into the window
    std::vector<Finger> fingers_;  // held down, as far as the monkey's own lines go
    bool background_ = false;
    bool treeDue_ = true;
    int shots_ = 0;
};

}  // namespace monkey
