#pragma once

#include "desktop/Options.hpp"
#include "desktop/Session.hpp"

namespace host {

// Each returns the program's exit status.

// Commands from standard input (or the script file), events on standard output.
int runHeadless(const HostOptions& options, const GameLoader& loadGame);

// Headless: plays the front screens and the first activity by itself, as a player would,
// and writes a screenshot of each moment of interest into the demo folder. Notes on
// standard output say where it tapped.
int runDemo(const HostOptions& options, const GameLoader& loadGame);

// A window with sound, mouse and touch input, frames at the game's frame interval. With a
// script, its commands drive the window as a person would (touches become mouse events).
int runWindow(const HostOptions& options, const GameLoader& loadGame);

}  // namespace host
