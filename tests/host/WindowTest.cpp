// The program in a real window on a virtual X display (xvfb-run), with a script of clicks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "HostProgram.hpp"

namespace {

bool haveXvfbRun() {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        if (::access((std::string(dir) + "/xvfb-run").c_str(), X_OK) == 0) return true;
    }
    return false;
}

// picture-match at 640 x 1136 on a 720 x 1200 virtual display, without sound, running
// `script` from a file in `scratch`.
hosttest::ProgramRun runInWindow(const hosttest::ScratchDir& scratch, const std::string& script) {
    std::ofstream(scratch / "script") << script;
    return hosttest::runProgram(
        {"xvfb-run", "-a", "-s", "-screen 0 720x1200x24", hosttest::pictureMatchPath(), "--window",
         "640x1136", "--assets", hosttest::assetDir().string(), "--settings",
         (scratch / "settings").string(), "--script", (scratch / "script").string()},
        "", {"SDL_AUDIODRIVER=dummy"});
}

TEST(Window, ClickOnPlayAtItsPlaceOpensTheLevelMap) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (Debian's xvfb)";
    hosttest::ScratchDir scratch;
    // Play stands at design (320, 402); at 640 x 1136 that is view (320, 1136 - 402). The
    // click goes through SDL's event queue as a real mouse click does.
    const auto run = runInWindow(scratch, "wait 3\ntap 320 734\nwait 1\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const auto loading = run.out.find("scene: LoadingScreen");
    const auto title = run.out.find("scene: MainMenu");
    const auto level = run.out.find("scene: LevelScreen");
    ASSERT_NE(loading, std::string::npos) << run.out << run.err;
    ASSERT_NE(title, std::string::npos) << run.out << run.err;
    ASSERT_NE(level, std::string::npos) << run.out << run.err;
    EXPECT_LT(loading, title);
    EXPECT_LT(title, level);
    EXPECT_NE(run.out.find("host: BannerHide - would hide the advertising banner"),
              std::string::npos);
    // It ran about four seconds of frames in real time.
    EXPECT_NE(run.err.find("processor time a frame"), std::string::npos) << run.err;
}

TEST(Window, ScriptWhoseLastLineIsIncompleteReportsItAndDoesNotRunIt) {
    if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (Debian's xvfb)";
    hosttest::ScratchDir scratch;
    const auto run = runInWindow(scratch, "frames 1\nquit\ntap 320 7");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("error: incomplete last line \"tap 320 7\""), std::string::npos)
        << run.err;
}

}  // namespace
