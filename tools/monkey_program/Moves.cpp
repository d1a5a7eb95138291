/*
 * Turns a seeded stream of random numbers into batches of protocol lines, each paired with the
 * reply it must bring back. next() draws a roll per step and hands it to an add helper, which
 * appends one or more lines. The helpers share what was last seen or sent: sawTree() refills the
 * boxes that pointOnNode() aims at, and track() keeps the held fingers that freeId() and
 * addTouches() consult. This state changes when lines are made, not when replies arrive, so the
 * lines must be sent in the order returned. Each draw advances the same dice, so adding or
 * reordering one changes what a seed plays.
 */
#include "Moves.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace monkey {

namespace {

// Ids the monkey's fingers use; now and then a far one, to see that any id is fine.
constexpr int IdRange = 10;
// The largest 32-bit signed int. freeId() does not hand it out; it enters through the inconsistent
// touches, after which it can be held and moved like the others.
constexpr int FarId = 2147483647;

}  // namespace

using tools::JsonValue;

Moves::Moves(std::uint64_t seed, float windowWidth, float windowHeight,
             std::filesystem::path scratch)
    : dice_(seed), width_(windowWidth), height_(windowHeight), scratch_(std::move(scratch)) {}

// Writes at most three decimals and drops what carries no value: 12.5 goes from "12.500" to
// "12.5", and 100 from "100.000" to "100". The fixed format puts a point in the text, which stops
// the zero stripping before it eats the zeros of 100.
std::string Moves::number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative such as -0.0004 prints as "-0.000" and is stripped to "-0" by now.
    if (s == "-0") s = "0";
    return s;
}

// Replaces the old boxes altogether, so a tree without usable nodes leaves none and pointOnNode()
// falls back to any point. The pointers on the stack refer into the scene and are not kept after
// the call.
void Moves::sawTree(const JsonValue& scene) {
    boxes_.clear();
    // Depth first; a hidden node hides what it holds.
    std::vector<const JsonValue*> pending{&scene};
    while (!pending.empty()) {
        const JsonValue& node = *pending.back();
        pending.pop_back();
        if (!node.isObject()) continue;
        // Only a boolean false hides a node; with any other value it counts as shown. Skipping
        // here also skips the children, since they are pushed further down.
        if (const JsonValue& visible = node["visible"]; visible.isBool() && !visible.asBool()) {
            continue;
        }
        const JsonValue& box = node["box"];
        if (box.isArray() && box.asArray().size() == 4 &&
            std::all_of(box.asArray().begin(), box.asArray().end(),
                        [](const JsonValue& v) { return v.isNumber(); })) {
            const JsonValue::Array& edges = box.asArray();
            // Edges come as left, bottom, right, top. Cutting them to the window keeps aimed
            // points inside it: in a 640 wide window, a box from -50 to 200 becomes 0 to 200.
            const Box b{std::max(edges[0].asNumber(), 0.0), std::max(edges[1].asNumber(), 0.0),
                        std::min(edges[2].asNumber(), double(width_)),
                        std::min(edges[3].asNumber(), double(height_))};
            // A box wholly outside turns inside out when cut (left 700, right 640) and is dropped
            // here, as is one without area.
            if (b.left < b.right && b.bottom < b.top) boxes_.push_back(b);
        }
        // Children are visited even when their parent had no usable box, so a pure group node does
        // not hide its contents from the taps.
        if (const JsonValue& children = node["children"]; children.isArray()) {
            for (const JsonValue& child : children.asArray()) pending.push_back(&child);
        }
    }
}

// Half the time the exact centre, otherwise a point anywhere in the box, which also tries the
// edges of what can be touched.
Moves::Point Moves::pointOnNode() {
    if (boxes_.empty()) return pointAnywhere();
    const Box& b = boxes_[dice_.below(boxes_.size())];
    double x = (b.left + b.right) / 2;
    double y = (b.bottom + b.top) / 2;
    if (dice_.chance(0.5)) {
        x = dice_.uniform(b.left, b.right);
        y = dice_.uniform(b.bottom, b.top);
    }
    // In a window 1136 high, world y 100 becomes view y 1036.
    return {x, height_ - y};  // world, origin bottom left, to view, origin top left
}

Moves::Point Moves::pointAnywhere() {
    if (dice_.chance(0.85)) return {dice_.uniform(0, width_), dice_.uniform(0, height_)};
    // Outside the window: left, right, above or below it, up to a window's size away.
    const double w = width_;
    const double h = height_;
    // The other coordinate runs from one window before to one window past, so the corners are
    // covered too. Braced initializers are evaluated left to right, which fixes that x is drawn
    // before y.
    switch (dice_.below(4)) {
        case 0:
            return {dice_.uniform(-w, -1), dice_.uniform(-h, 2 * h)};
        case 1:
            return {dice_.uniform(w + 1, 2 * w), dice_.uniform(-h, 2 * h)};
        case 2:
            return {dice_.uniform(-w, 2 * w), dice_.uniform(-h, -1)};
        default:
            return {dice_.uniform(-w, 2 * w), dice_.uniform(h + 1, 2 * h)};
    }
}

std::string Moves::tapLine(Point at) { return "tap " + number(at.x) + ' ' + number(at.y); }

// Gives the word followed by id, x and y for each finger, as in "down 3 10 20.5 7 40 8".
std::string Moves::touchLine(const std::string& word, const std::vector<Finger>& touches) {
    std::string text = word;
    for (const Finger& f : touches) {
        text += ' ' + std::to_string(f.id) + ' ' + number(f.at.x) + ' ' + number(f.at.y);
    }
    return text;
}

// Mirrors the effect of a touch line on the held fingers. A second down of a held id just moves
// it, and a move, up or cancel of an id that is not held changes nothing, so the list has no id
// twice.
void Moves::track(const std::string& word, const std::vector<Finger>& touches) {
    for (const Finger& f : touches) {
        const auto held = std::find_if(fingers_.begin(), fingers_.end(),
                                       [&](const Finger& h) { return h.id == f.id; });
        if (word == "down" || word == "move") {
            if (held != fingers_.end()) {
                held->at = f.at;
            } else if (word == "down") {
                fingers_.push_back(f);
            }
        } else if (held != fingers_.end()) {
            fingers_.erase(held);
        }
    }
}

// Draws until it hits an id that is not held, at most 40 times, and returns -1 otherwise. That can
// happen with an id still free: with nine of ten held, 40 misses have a chance of about 1.5%.
// Callers must handle -1.
int Moves::freeId() {
    for (int tries = 0; tries < 4 * IdRange; ++tries) {
        const int id = static_cast<int>(dice_.below(IdRange));
        if (std::none_of(fingers_.begin(), fingers_.end(),
                         [&](const Finger& f) { return f.id == id; })) {
            return id;
        }
    }
    return -1;
}

// The finger goes down and ends within these lines, so fingers_ needs no update. Without a free
// id, a plain tap stands in.
void Moves::addPress(std::vector<Line>& lines, Point at) {
    const int id = freeId();
    if (id < 0) {
        lines.push_back({tapLine(at), "tap"});
        return;
    }
    Finger finger{id, at};
    lines.push_back({touchLine("down", {finger}), "down"});
    if (const int hold = dice_.between(0, 30); hold > 0) {
        lines.push_back({"frames " + std::to_string(hold), "frames"});
    }
    // The finger itself is shifted, so the closing line ends the touch where the move left it.
    if (dice_.chance(0.4)) {
        finger.at.x += dice_.uniform(-40, 40);
        finger.at.y += dice_.uniform(-40, 40);
        lines.push_back({touchLine("move", {finger}), "move"});
    }
    const std::string end = dice_.chance(0.9) ? "up" : "cancel";
    lines.push_back({touchLine(end, {finger}), end});
}

void Moves::addDrag(std::vector<Line>& lines) {
    // From one node to another in steps, a frame or a few apart: a picture carried to its
    // place. Now and then a second finger comes down on the way.
    const int id = freeId();
    if (id < 0) {
        addTouches(lines);
        return;
    }
    Finger finger{id, pointOnNode()};
    const Point to = pointOnNode();
    const Point from = finger.at;
    lines.push_back({touchLine("down", {finger}), "down"});
    const int steps = dice_.between(2, 8);
    std::vector<Finger> other;
    for (int step = 1; step <= steps; ++step) {
        if (const int gap = dice_.between(0, 5); gap > 0) {
            lines.push_back({"frames " + std::to_string(gap), "frames"});
        }
        // From x 100 to 300 in four steps gives 150, 200, 250 and 300; the last step has a
        // fraction of exactly 1 and lands on the target.
        const double along = static_cast<double>(step) / steps;
        finger.at = {from.x + (to.x - from.x) * along, from.y + (to.y - from.y) * along};
        lines.push_back({touchLine("move", {finger}), "move"});
        if (other.empty() && dice_.chance(0.05)) {
            // The offset is 1 to 9, so the result differs from the dragging finger: id 7 gives 8,
            // 9 or 0 to 6. It may still be an id held from earlier.
            const int otherId = (id + 1 + static_cast<int>(dice_.below(IdRange - 1))) % IdRange;
            other.push_back({otherId, pointOnNode()});
            lines.push_back({touchLine("down", other), "down"});
        }
    }
    const std::string end = dice_.chance(0.9) ? "up" : "cancel";
    lines.push_back({touchLine(end, {finger}), end});
    // The dragging finger is added and removed again; a second finger stays held for later touch
    // lines to move or lift.
    track("down", {finger});
    track(end, {finger});
    track("down", other);
}

void Moves::addTouches(std::vector<Line>& lines) {
    // Repeats are the weights: down 4 in 10, move 3, up 2, cancel 1.
    static const char* const Words[] = {"down", "down", "down", "down", "move",
                                        "move", "move", "up",   "up",   "cancel"};
    std::string word = Words[dice_.below(std::size(Words))];
    std::vector<Finger> touches;
    const auto place = [&](int id) {
        const auto held = std::find_if(fingers_.begin(), fingers_.end(),
                                       [&](const Finger& f) { return f.id == id; });
        Point at = dice_.chance(0.5) ? pointOnNode() : pointAnywhere();
        // A held finger mostly goes on from near its last place, within 30 pixels each way, as a
        // real one would.
        if (held != fingers_.end() && word != "down" && dice_.chance(0.7)) {
            at = {held->at.x + dice_.uniform(-30, 30), held->at.y + dice_.uniform(-30, 30)};
        }
        touches.push_back({id, at});
    };
    if (dice_.chance(0.7)) {
        // Consistent: new fingers go down, held ones move, lift or are cancelled.
        if (word != "down" && fingers_.empty()) word = "down";
        // Inconsistent touches can push the held count past the limit. Turning down into move here
        // keeps the range below from being empty: with three held, one or two more go down.
        if (word == "down" && fingers_.size() >= MaxFingers) word = "move";
        if (word == "down") {
            const int count = dice_.between(1, MaxFingers - static_cast<int>(fingers_.size()));
            for (int i = 0; i < count; ++i) {
                const int id = freeId();
                // freeId() knows only the fingers already held, not those picked for this line, so
                // a repeat must be caught here. It is skipped, and fewer than count may go down.
                const bool taken = std::any_of(touches.begin(), touches.end(),
                                               [&](const Finger& f) { return f.id == id; });
                if (id >= 0 && !taken) place(id);
            }
            if (touches.empty()) return;
        } else {
            // Each pick is removed from a copy, so no finger appears twice in the line while
            // fingers_ stays intact for place() to look up.
            std::vector<Finger> held = fingers_;
            const int count = dice_.between(1, static_cast<int>(held.size()));
            for (int i = 0; i < count; ++i) {
                const std::size_t pick = dice_.below(held.size());
                place(held[pick].id);
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(pick));
            }
        }
    } else {
        // Inconsistent: any ids, held or not, a finger down twice, one lifted never put down.
        const int count = dice_.between(1, MaxFingers);
        std::vector<int> ids;
        // Ids within one line stay distinct, because a repeated id makes the line an error. Eleven
        // possible ids for at most five places let the loop end.
        while (static_cast<int>(ids.size()) < count) {
            const int id = dice_.chance(0.05) ? FarId : static_cast<int>(dice_.below(IdRange));
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        for (int id : ids) place(id);
    }
    lines.push_back({touchLine(word, touches), word});
    track(word, touches);
}

void Moves::addTimeStep(std::vector<Line>& lines) {
    if (dice_.chance(0.65)) {
        // Zero is given its own small chance, as the range starts at 1.
        const int frames = dice_.chance(0.05) ? 0 : dice_.between(1, MaxFrames);
        lines.push_back({"frames " + std::to_string(frames), "frames"});
    } else {
        const double seconds = dice_.chance(0.05) ? 0 : dice_.uniform(0, MaxWaitSeconds);
        lines.push_back({"wait " + number(seconds), "wait"});
    }
}

void Moves::addNonsense(std::vector<Line>& lines) {
    // Lines that are no command: an error each and nothing else. A comment and a blank line
    // get no reply at all.
    static const char* const Errors[] = {"frames -5",
                                         "frames many",
                                         "frames",
                                         "frames 1 2",
                                         "wait -1",
                                         "wait soon",
                                         "wait",
                                         "hop 1 2",
                                         "down 1 2",
                                         "down 1 2 3 4",
                                         "tap 1",
                                         "move 1 x 3",
                                         "down 1 10 10 1 20 20",
                                         "up -1 5 5",
                                         "tree now",
                                         "background 2",
                                         "screenshot",
                                         "tap 1e999 0"};
    // Empty word and no error: nothing is to be awaited for these.
    if (dice_.chance(0.1)) {
        lines.push_back({dice_.chance(0.5) ? "# a comment" : "", ""});
        return;
    }
    lines.push_back({Errors[dice_.below(std::size(Errors))], "", true});
}

void Moves::addScreenshot(std::vector<Line>& lines) {
    // This path leaves shots_ alone; the normal one cycles through shot-0.png to shot-3.png.
    if (dice_.chance(0.15)) {
        // A folder that is not there: an error, then the done.
        lines.push_back({"screenshot " + (scratch_ / "no-such-folder" / "shot.png").string(),
                         "screenshot", true});
        return;
    }
    // A few names over and over keep the scratch folder small.
    const std::string name = "shot-" + std::to_string(shots_++ % 4) + ".png";
    lines.push_back({"screenshot " + (scratch_ / name).string(), "screenshot"});
}

std::vector<Line> Moves::next() {
    std::vector<Line> lines;
    // When the tree is put off, it stays due and this batch aims at the old boxes.
    if (treeDue_ && dice_.chance(0.85)) {
        lines.push_back({"tree", "tree"});
        treeDue_ = false;
    }
    // Now and then several at once: their replies must still come in order.
    const int count = dice_.chance(0.25) ? dice_.between(2, 4) : 1;
    for (int i = 0; i < count; ++i) {
        if (background_ && dice_.chance(0.4)) {
            lines.push_back({"foreground", "foreground"});
            background_ = false;
            continue;
        }
        // The gaps between thresholds are percentages: a roll of 30 lies between 25 and 36 and
        // makes a drag, so drags take 11 in 100.
        const double roll = dice_.uniform(0, 100);
        if (roll < 18) {
            const Point at = pointOnNode();
            lines.push_back({tapLine(at), "tap"});
        } else if (roll < 25) {
            addPress(lines, pointOnNode());
        } else if (roll < 36) {
            addDrag(lines);
        } else if (roll < 48) {
            addTouches(lines);
        } else if (roll < 76) {
            addTimeStep(lines);
        } else if (roll < 81) {
            const Point at = pointAnywhere();
            lines.push_back({tapLine(at), "tap"});
        } else if (roll < 88) {
            lines.push_back({"tree", "tree"});
            treeDue_ = false;
        } else if (roll < 91) {
            const char* const word = background_ ? "foreground" : "background";
            lines.push_back({word, word});
            background_ = !background_;
        } else if (roll < 92.5) {
            addScreenshot(lines);
        } else if (roll < 95) {
            addNonsense(lines);
        } else {
            // Taps on boxes in a quick run of frames: how a child goes at a screen.
            addPress(lines, pointOnNode());
            addTimeStep(lines);
        }
    }
    return lines;
}

}  // namespace monkey
