// The monkey against the game, and against the game with one fault put in by a wrapper
// script: each of its checks must see its fault.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct MonkeyRun {
    int exitCode = -1;
    std::string out;  // standard output and standard error together
};

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

MonkeyRun runMonkey(const std::vector<std::string>& arguments) {
    std::string command = quoted(PM_MONKEY);
    for (const std::string& a : arguments) command += ' ' + quoted(a);
    command += " 2>&1";
    MonkeyRun run;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

class MonkeyTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "pm-monkey-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        scratch_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // A stand-in for picture-match: `body` runs with $PM naming the real one.
    std::string wrapper(const std::string& body) {
        const fs::path file = scratch_ / "program";
        std::ofstream(file) << "#!/bin/sh\nPM=" << quoted(PM_PICTURE_MATCH) << "\n" << body << "\n";
        ::chmod(file.c_str(), 0755);
        return file.string();
    }

    // Options for a run of `frames` frames on seed 11; `more` come last and win.
    std::vector<std::string> play(const std::string& program, int frames,
                                  const std::vector<std::string>& more = {}) {
        std::vector<std::string> options{
            "--program",       program, "--frames",  std::to_string(frames),
            "--seed",          "11",    "--scratch", (scratch_ / "monkey").string(),
            "--reply-timeout", "5"};
        options.insert(options.end(), more.begin(), more.end());
        options.insert(options.end(), {"--", "--assets", PM_ASSET_DIR});
        return options;
    }

    fs::path scratch_;
};

TEST_F(MonkeyTest, PlaysTheGameToTheFrameCountAndPasses) {
    const MonkeyRun run = runMonkey(play(PM_PICTURE_MATCH, 3000));
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("monkey: seed 11,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("monkey: passed"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("screens seen: LoadingScreen (1) MainMenu"), std::string::npos)
        << run.out;
    // What it sent is kept: a replay needs nothing else.
    std::ifstream sent(scratch_ / "monkey" / "commands.txt");
    std::string first;
    EXPECT_TRUE(std::getline(sent, first)) << "no commands.txt";
}

struct Fault {
    const char* name;
    const char* body;   // the wrapper around the real program
    const char* extra;  // one more monkey option and its value, or null
    const char* value;
    std::vector<const char*> anyOf;  // the failure names one of these
};

void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.name; }

class MonkeyFaultTest : public MonkeyTest, public testing::WithParamInterface<Fault> {};

TEST_P(MonkeyFaultTest, FailsAndSaysWhy) {
    const Fault& fault = GetParam();
    std::vector<std::string> more;
    if (fault.extra != nullptr) more = {fault.extra, fault.value};
    const MonkeyRun run = runMonkey(play(wrapper(fault.body), 3000, more));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    bool named = false;
    for (const char* reason : fault.anyOf)
        named = named || run.out.find(reason) != std::string::npos;
    EXPECT_TRUE(named) << run.out;
    // The lines to see it again.
    EXPECT_NE(run.out.find("monkey: to run it again: monkey --seed 11"), std::string::npos)
        << run.out;
}

// A filter on the program's output, one line at a time as the lines come: $n counts them.
#define EACH_LINE(edit)                                                       \
    "\"$PM\" \"$@\" | { n=0; while IFS= read -r line; do n=$((n + 1)); " edit \
    " printf '%s\\n' \"$line\"; done; }"

const Fault Faults[] = {
    {"TimeGoesBack",
     EACH_LINE("[ $n -eq 12 ] && line=$(printf '%s' \"$line\" | sed 's/\"t\":[^,]*/\"t\":-1/');"),
     nullptr,
     nullptr,
     {"\"t\" went back"}},
    {"FrameGoesBack",
     EACH_LINE(
         "[ $n -eq 12 ] && line=$(printf '%s' \"$line\" | sed 's/\"frame\":[^,]*/\"frame\":-1/');"),
     nullptr,
     nullptr,
     {"\"frame\" went back"}},
    {"ADoneGoesMissing",
     EACH_LINE("case \"$line\" in *'\"event\":\"done\"'*) d=$((d + 1)); [ $d -eq 3 ] && continue;; "
               "esac;"),
     "--reply-timeout",
     "2",
     {"no reply to", "while the monkey waited for"}},
    {"SanitizerReport",
     "echo '==1==ERROR: AddressSanitizer: heap-use-after-free' >&2\nexec \"$PM\" \"$@\"",
     nullptr,
     nullptr,
     {"a sanitizer's report"}},
    {"UndefinedBehaviour",
     "echo 'Node.cpp:10:5: runtime error: signed integer overflow' >&2\n"
     "exec \"$PM\" \"$@\"",
     nullptr,
     nullptr,
     {"a sanitizer's report"}},
    {"ExitCodeAfterQuit",
     "\"$PM\" \"$@\"\nexit 3",
     nullptr,
     nullptr,
     {"ended with exit code 3 after quit"}},
    {"EndsAtOnce", "exit 0", nullptr, nullptr, {"ended before it replied"}},
    {"NeverReplies", "exec sleep 600", "--reply-timeout", "1", {"no reply to"}},
    {"MemoryCeiling", "exec \"$PM\" \"$@\"", "--rss-limit", "1", {"above the ceiling of 1 MB"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, MonkeyFaultTest, testing::ValuesIn(Faults),
                         [](const testing::TestParamInfo<Fault>& param) {
                             return param.param.name;
                         });

}  // namespace
