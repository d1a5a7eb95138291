#include "app/GlobalState.hpp"

#include "app/GameApp.hpp"
#include "platform/Random.hpp"

const char* AppActivityClassName = PM_APP_ACTIVITY_CLASS_NAME;

std::int32_t drawPosRandom() { return static_cast<std::int32_t>(platform::random32() % 25u); }

// The load-time initialisers of the game, in the order they must run. C++ orders them only
// within one file, so both are here: the GameApp owner registers its destruction for process
// exit first, then PosRandom draws its start value.
std::unique_ptr<GameApp> gameAppOwner;
std::int32_t PosRandom = drawPosRandom();
std::int32_t NEXT_GLOABAL = 0;
