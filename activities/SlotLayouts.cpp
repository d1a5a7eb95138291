#include "activities/SlotLayouts.hpp"

#include <string>

#include "engine/Log.hpp"

void takeSlotLayout(std::int32_t& layout, std::array<IntPoint, SlotCount>& positions) {
    auto row = static_cast<std::uint32_t>(layout);
    if (row > SlotLayoutCount) {
        // Nothing stores such a value; left as it was, every later board would pile its eight
        // slots on one spot. Taken back into range instead.
        engine::logWarning("activities", "layout " + std::to_string(layout) +
                                             " is out of range; taking it modulo 25");
        row %= SlotLayoutCount;
    }
    if (row == 0) row = SlotLayoutCount;
    const std::string_view points = SlotLayouts[row - 1];
    for (std::size_t k = 0; k < positions.size(); ++k) {
        positions[k] = SlotPoints[static_cast<std::size_t>(points[k] - 'A')];
    }
    layout = row == SlotLayoutCount ? 1 : static_cast<std::int32_t>(row) + 1;
}
