#pragma once

// The one road by which the game changes screens after launch. Each entry builds its screen
// afresh and puts it in place of the running one, without a transition; the replacement
// takes effect at the engine's next frame step, so the caller's screen stays usable until
// then. Entries may be called from any touch handler, action call-back or timer.
class SceneManager {
public:
    SceneManager() = delete;

    static void OnMainMenu();
    static void OnLevelScreen();
};
