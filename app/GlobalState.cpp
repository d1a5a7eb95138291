#include "app/GlobalState.hpp"

#include "platform/Random.hpp"

const char* AppActivityClassName = PM_APP_ACTIVITY_CLASS_NAME;

std::int32_t drawPosRandom() { return static_cast<std::int32_t>(platform::random32() % 25u); }

std::int32_t PosRandom = drawPosRandom();
std::int32_t NEXT_GLOABAL = 0;
