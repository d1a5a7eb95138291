#pragma once

#include <cstdint>

// State shared by the screens. Written at load, then read and written from the drawing
// thread alone, so no locks.

// JNI class path of the host activity class, set per build; tests point it elsewhere.
extern const char* AppActivityClassName;

// Which of the 25 picture layouts the next activity screen uses (0 selects the same as 25).
// Set at load to a random value from 0 to 24.
extern std::int32_t PosRandom;

// The level map's shown page, 1 to 3; 0 until the launch handler sets it to 1.
extern std::int32_t NEXT_GLOABAL;

// The start value of PosRandom: the next value of the random source modulo 25, taken on the
// unsigned value so that it lies in 0 to 24.
std::int32_t drawPosRandom();
