#include "desktop/ProtocolScript.hpp"

#include <fstream>

#include "desktop/Command.hpp"
#include "desktop/EventWriter.hpp"

namespace host {

bool ProtocolScript::load(const std::filesystem::path& file, EventWriter& events) {
    std::ifstream in(file);
    if (!in) return false;
    std::string line;
    LineRead read = LineRead::End;
    while ((read = readProtocolLine(in, line)) == LineRead::Line) lines_.push_back(line);
    // Said at once: the script is read whole before the game starts. The window stays
    // when the script is done, as after any script.
    if (read == LineRead::Incomplete) events.error(incompleteLineError(line));
    return true;
}

}  // namespace host
