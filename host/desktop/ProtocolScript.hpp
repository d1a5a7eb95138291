#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace host {

class EventWriter;

// A script of protocol lines, read whole before the game starts, then taken line by line.
class ProtocolScript {
public:
    // Reads the file's lines; an incomplete last line is left out with an error event. False
    // when the file cannot be read.
    [[nodiscard]] bool load(const std::filesystem::path& file, EventWriter& events);

    bool hasNext() const { return next_ < lines_.size(); }
    const std::string& takeNext() { return lines_[next_++]; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

}  // namespace host
