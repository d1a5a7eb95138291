#pragma once

#include <memory>

#include "engine/Application.hpp"

// The application object: the engine calls its handlers once launching has finished and
// whenever the application goes to the background and back.
class GameApp : public engine::Application {
public:
    ~GameApp() override;
    // Page 1, music on and stored, then the loading screen as the first scene. Always true.
    bool onLaunch() override;
    // Stops the frame loop; music, settings and globals are left alone.
    void onBackground() override;
    // Starts the frame loop again; its first frame has a delta of 0.
    void onForeground() override;
    void initContextAttributes() override;
};

// The process-wide owner of the one GameApp: filled by the native entry, emptied at process
// exit. Defined in GlobalState.cpp, whose load-time order it is part of.
extern std::unique_ptr<GameApp> gameAppOwner;
