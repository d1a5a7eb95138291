#pragma once

#include <array>
#include <string_view>

// The praise sounds of right taps, played in this order; step 13 is followed by step 1.
// Steps 4 and 11 play the same file.
inline constexpr std::array<std::string_view, 13> PraiseCycle{{
    "Excellent.mp3",     //  1
    "thatsGreat.mp3",    //  2
    "awesome1.mp3",      //  3
    "excellent_01.mp3",  //  4
    "fantastic.mp3",     //  5
    "good_job_01.mp3",   //  6
    "nice.mp3",          //  7
    "Awesome.mp3",       //  8
    "perfect-04.mp3",    //  9
    "Superb.mp3",        // 10
    "excellent_01.mp3",  // 11
    "well_done_01.mp3",  // 12
    "woow_01.mp3",       // 13
}};
