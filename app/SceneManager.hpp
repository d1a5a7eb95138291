#pragma once

#include "activities/ActivityTable.hpp"

// The one road by which the game changes screens after launch. Each entry builds its screen
// afresh and puts it in place of the running one, without a transition; the replacement
// takes effect at the engine's next frame step, so the caller's screen stays usable until
// then. Entries may be called from any touch handler, action call-back or timer.
class SceneManager {
public:
    SceneManager() = delete;

    static void OnMainMenu();
    static void OnLevelScreen();
    // One entry per activity, "On" + its class name: OnPlayArea ... OnFaceAnimals.
#define PM_ACTIVITY_ENTRY(cls, ...) static void On##cls();
    PM_ACTIVITIES(PM_ACTIVITY_ENTRY)
#undef PM_ACTIVITY_ENTRY
};

// The switcher entry of the activity with this level number (card n of the level map, the
// completion popup's Reset and Next); nothing for a number that names no activity.
void openActivity(int levelNumber);
