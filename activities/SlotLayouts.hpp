#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Needs nothing of the engine, so tools can read it too.

// A design or board point in whole numbers.
struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(IntPoint, IntPoint) = default;
};

// Every activity board has eight slots, each a pink box, a small picture and a tick frame.
inline constexpr int SlotCount = 8;

// The eight fixed board points A to H at which slots stand, in board space.
inline constexpr std::array<IntPoint, SlotCount> SlotPoints{{
    {124, 634},  // A
    {456, 758},  // B
    {326, 512},  // C
    {329, 286},  // D
    {133, 385},  // E
    {526, 548},  // F
    {499, 170},  // G
    {218, 93},   // H
}};

// The board point of the target picture, clear of every slot.
inline constexpr IntPoint TargetPoint{220, 895};

// Row v (1 to 25): the point of slots 1 to 8, in order. Every row uses each point once.
inline constexpr int SlotLayoutCount = 25;
inline constexpr std::array<std::string_view, SlotLayoutCount> SlotLayouts{{
    "BFCAEDGH", "HGDEACFB", "BEFDCGAH", "HAGCDFEB", "EBDFGCHA",  //  1 to  5
    "AHCGFDBE", "EDGHBFCA", "ACFBEDGH", "HGDEBFCA", "BFEDCAGH",  //  6 to 10
    "HGACDEFB", "BCEGHDAF", "FADHGECB", "DHFACBGE", "ACFBHGDE",  // 11 to 15
    "FBACDEHG", "GHBFCAED", "FBHGDEAC", "DEACFBHG", "HAGBDFEC",  // 16 to 20
    "GCHFEBDA", "GDEACFBH", "CFBHGDEA", "CAGFHEBD", "GHCDABEF",  // 21 to 25
}};

// The layout step of an activity set-up: row `layout` of the table (0 also means 25) goes into
// `positions`, and `layout` moves on to the next row, 25 wrapping to 1. So successive activity
// screens, whichever they are, walk through the 25 layouts in turn.
void takeSlotLayout(std::int32_t& layout, std::array<IntPoint, SlotCount>& positions);
