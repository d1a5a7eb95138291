// picture-match: the game in a window, or driven by a line protocol with --headless.
#include <jni.h>

#include <cstdio>

#include "desktop/Options.hpp"
#include "desktop/Runners.hpp"

int main(int argc, char** argv) {
    const host::ParsedOptions parsed = host::parseOptions(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "picture-match: %s\n%s", parsed.error.c_str(), host::usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(host::usage().c_str(), stdout);
        return 0;
    }
    // The game's library is linked in; its JNI load function is what the platform's
    // loader would call when it loads the library into the virtual machine.
    const host::GameLoader loadGame = [](JavaVM* vm) { return JNI_OnLoad(vm, nullptr); };
    if (parsed.options.demo) return host::runDemo(parsed.options, loadGame);
    if (parsed.options.headless) return host::runHeadless(parsed.options, loadGame);
    return host::runWindow(parsed.options, loadGame);
}
