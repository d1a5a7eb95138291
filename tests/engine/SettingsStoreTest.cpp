/*
 * Checks a store of named booleans kept in a small text file: a header line, one line per key in
 * sorted order, and "end". The constructor reads the file and logs what is wrong with it, setBool
 * and getBool work in memory, and flush writes the values out. What the constructor found at the
 * path decides what a later flush may do: write the file, first copy a damaged one aside, or
 * refuse. Besides file contents the tests compare folder listings and captured log lines, so a
 * leftover file or a repeated message is a failure too.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/SettingsStore.hpp"
#include "support/LogCapture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::LogPriority;

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing. Where the expected text is itself empty, the folder listing is what shows
// that the file exists.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so a store made next sees all
    // the bytes.
    std::ofstream(file, std::ios::binary) << bytes;
}

// Names in a folder, sorted: shows a temporary file left behind or a file replaced by another.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorted names can be compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

using Names = std::vector<std::string>;

// Each test gets a folder named after the process id and the test, so tests running in parallel
// processes do not touch each other's files.
class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("settings-test-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before its TearDown may have left under the same name.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "settings.txt";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    // SetUp does not create this file: a test that writes nothing first starts with a missing one.
    fs::path file_;
};

TEST_F(SettingsStoreTest, FlushWritesTheFormatAndALaterStoreReadsItBack) {
    {
        // The inner scope ends this store before the next one is made, so the values can come back
        // only through the file.
        engine::SettingsStore store(file_);
        store.setBool("sound", true);
        store.setBool("music", false);
        store.setBool("sound", false);
        store.setBool("LEVEL_2_done", true);
        ASSERT_TRUE(store.flush());
    }
    // "sound" was set twice and gives one line with its last value. Lines are in byte order and
    // not in the order of the calls; capitals sort before small letters, so LEVEL_2_done comes
    // first.
    EXPECT_EQ(readBytes(file_), "settings 1\nLEVEL_2_done true\nmusic false\nsound false\nend\n");
    EXPECT_EQ(filesIn(folder_), Names{"settings.txt"});

    enginetest::LogCapture log;
    engine::SettingsStore store(file_);
    // Each stored key is asked with the opposite of its value as the default, so a right answer
    // cannot be the default. The key not set is asked with both defaults and must return each.
    EXPECT_TRUE(store.getBool("LEVEL_2_done", false));
    EXPECT_FALSE(store.getBool("music", true));
    EXPECT_FALSE(store.getBool("sound", true));
    EXPECT_TRUE(store.getBool("never set", true));
    EXPECT_FALSE(store.getBool("never set", false));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsStoreTest, FlushReplacesTheWholeOldFile) {
    writeBytes(file_, "settings 1\na true\nb true\nc true\nend\n");
    engine::SettingsStore store(file_);
    store.setBool("a", false);
    ASSERT_TRUE(store.flush());
    // Keys that were read but not touched have to be written back: flush writes the whole set of
    // values, not just the changes.
    EXPECT_EQ(readBytes(file_), "settings 1\na false\nb true\nc true\nend\n");
}

TEST_F(SettingsStoreTest, MissingFileReadsAsEmptyWithoutALogLine) {
    enginetest::LogCapture log;
    engine::SettingsStore store(file_);
    EXPECT_TRUE(store.getBool("sound", true));
    EXPECT_FALSE(store.getBool("sound", false));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(fs::exists(file_)) << "reading creates nothing";
}

TEST_F(SettingsStoreTest, FilesInTheExactFormatAreRead) {
    const std::pair<const char*, std::string> cases[] = {
        {"nothing stored", "settings 1\nend\n"},
        {"no newline after end", "settings 1\nsound true\nend"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        writeBytes(file_, bytes);
        enginetest::LogCapture log;
        engine::SettingsStore store(file_);
        EXPECT_TRUE(log.lines().empty());
        // The text itself gives the expectation: the one case that mentions "sound" stores it as
        // true, and the other falls back to the default false.
        EXPECT_EQ(store.getBool("sound", false), bytes.find("sound") != std::string::npos);
    }
}

// The fixed seed gives the same bytes on every run, since the standard fixes the sequence of
// mt19937. Masking its output directly avoids the standard distributions, whose results may differ
// between libraries.
std::string randomBytes(std::size_t count) {
    std::mt19937 generator(20240601);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

// A well-formed file for the damage cases to cut short or extend.
const std::string GoodFile = "settings 1\nmusic true\nsound true\nstars_1 true\nend\n";

// Builds the text that flush is expected to write. std::map iterates in sorted key order, which is
// also the order of the lines in the file. An empty map gives the header and "end" alone.
std::string settingsText(const std::map<std::string, bool>& values) {
    std::string text = "settings 1\n";
    for (const auto& [key, value] : values) text += key + (value ? " true\n" : " false\n");
    return text + "end\n";
}

// One damaged input and what must survive it. The map serves twice: for looking up the values
// after reading and, with "sound" added, for the file that the next flush writes.
struct DamagedCase {
    const char* name;
    std::string bytes;
    std::map<std::string, bool> kept;  // every complete "KEY true|false" line, the first of a key
};

// Each one warns once, keeps what its complete lines say, and is copied aside before the
// next flush writes a good file. The cases share one folder: each copy replaces the last.
TEST_F(SettingsStoreTest, DamagedFileKeepsItsCompleteLinesAndACopyBesideIt) {
    // GoodFile has 50 bytes, so half of it is 25: the header and the music line take 22, and the
    // remaining "sou" is no complete line. Without its last 2 bytes it ends in "en", yet the three
    // value lines still count. A carriage return is part of its line, so a value followed by one
    // is not "true". Of two lines for one key the first wins, also when the second stands behind
    // "end"; there "level_9", which is new, is still kept.
    const DamagedCase cases[] = {
        {"cut off half-way", GoodFile.substr(0, GoodFile.size() / 2), {{"music", true}}},
        {"cut off just before end",
         GoodFile.substr(0, GoodFile.size() - 2),
         {{"music", true}, {"sound", true}, {"stars_1", true}}},
        {"cut off before a newline", "settings 1\nmusic true\nstars_1 true", {{"music", true}}},
        {"random bytes", randomBytes(300), {}},
        {"empty file", "", {}},
        {"bad value", "settings 1\nmusic yes\nend\n", {}},
        {"bad value among good lines",
         "settings 1\nmusic yes\nstars_1 false\nend\n",
         {{"stars_1", false}}},
        {"garbage line in the middle",
         "settings 1\nmusic true\n\x01\xff garbage\nstars_1 false\nend\n",
         {{"music", true}, {"stars_1", false}}},
        {"other version", "settings 2\nmusic true\nend\n", {{"music", true}}},
        {"no header", "music false\nend\n", {{"music", false}}},
        {"key without value", "settings 1\nmusic\nend\n", {}},
        {"two spaces", "settings 1\nmusic  true\nend\n", {}},
        {"empty key", "settings 1\n true\nend\n", {}},
        {"carriage returns", "settings 1\r\nmusic true\r\nend\r\n", {}},
        {"duplicate key", "settings 1\nmusic true\nmusic false\nend\n", {{"music", true}}},
        {"bytes after end",
         GoodFile + "sound false\nlevel_9 true\n",
         {{"level_9", true}, {"music", true}, {"sound", true}, {"stars_1", true}}},
    };
    const fs::path copy = folder_ / "settings.txt.damaged";
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file_, c.bytes);
        // Made before the store, because the constructor is what reads the file and warns.
        enginetest::LogCapture log;
        engine::SettingsStore store(file_);

        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, LogPriority::Warn);
        EXPECT_EQ(lines[0].tag, "settings");
        EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
        for (const auto& [key, value] : c.kept) {
            EXPECT_NE(lines[0].text.find(key), std::string::npos) << "names what it kept";
        }
        // These are all the keys that occur in the cases' maps, so a value kept by mistake is
        // noticed as well as one lost. A key that is not kept has to give back both defaults.
        for (const char* key : {"level_9", "music", "sound", "stars_1"}) {
            const auto kept = c.kept.find(key);
            if (kept == c.kept.end()) {
                EXPECT_TRUE(store.getBool(key, true)) << key << " is not kept";
                EXPECT_FALSE(store.getBool(key, false)) << key << " is not kept";
            } else {
                EXPECT_EQ(store.getBool(key, !kept->second), kept->second) << key;
            }
        }

        // Where "sound" was already kept as true this changes no value, yet flush must still
        // write, because the file on disk is the damaged one.
        store.setBool("sound", true);
        ASSERT_TRUE(store.flush());
        auto expected = c.kept;
        expected["sound"] = true;
        EXPECT_EQ(readBytes(file_), settingsText(expected));
        EXPECT_EQ(readBytes(copy), c.bytes);
        // Exactly two names: the copy sits beside the new file and no temporary file is left.
        EXPECT_EQ(filesIn(folder_), (Names{"settings.txt", "settings.txt.damaged"}));

        // The copy is of the damaged file: later flushes leave it alone.
        store.setBool("sound", false);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(readBytes(copy), c.bytes);
        // Still the constructor's warning alone: neither making the copy nor the two flushes
        // logged anything.
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, DamagedFileStaysAsItIsWhileItsCopyCannotBeWritten) {
    const std::string damaged = "settings 1\nmusic true\nsou";
    writeBytes(file_, damaged);
    // A non-empty folder under the copy's name blocks the copy even when the tests run as root,
    // which permissions would not do.
    fs::create_directories(folder_ / "settings.txt.damaged" / "inside");  // nothing renames onto it
    engine::SettingsStore store(file_);
    store.setBool("sound", true);
    // Made after the store, so the warning given while reading is not counted and the one line
    // below is the error from flush.
    enginetest::LogCapture log;
    EXPECT_FALSE(store.flush());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, LogPriority::Error);
    EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
    // With no copy made, replacing the file would lose the damaged bytes for good, so flush gives
    // up and leaves it. The values read and set stay usable in memory.
    EXPECT_EQ(readBytes(file_), damaged);
    EXPECT_EQ(filesIn(folder_), (Names{"settings.txt", "settings.txt.damaged"}));
    EXPECT_TRUE(store.getBool("music", false));
    EXPECT_TRUE(store.getBool("sound", false));
}

// Opens the writing end of a FIFO whenever something opens it for reading, and counts how
// often: without it a store that opened the FIFO would wait for a writer for ever.
class FifoWatch {
public:
    explicit FifoWatch(const fs::path& fifo)
        : thread_([this, fifo] {
              while (!stop_) {
                  // With O_NONBLOCK, opening a FIFO for writing fails at once while nobody has it
                  // open for reading, so a valid descriptor means that there is a reader. The same
                  // open releases a reader that is waiting for a writer, and the close then gives
                  // it end of file.
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      // A reader that stays open may be counted on more than one pass; the test
                      // asks just whether the count is 0.
                      ++readers_;
                      ::close(fd);
                  }
                  std::this_thread::yield();
              }
          }) {}
    ~FifoWatch() {
        // Has to come before the join, or the loop would not end; and the join is needed because
        // destroying a std::thread that is still joinable terminates the program.
        stop_ = true;
        thread_.join();
    }
    // The thread holds a pointer to this object, so it must stay at one address. The test
    // therefore builds it in place with emplace.
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    int readers() const { return readers_; }

private:
    // Both atomics are shared between the polling thread and the test's thread.
    std::atomic<bool> stop_{false};
    std::atomic<int> readers_{0};
    std::thread thread_;  // last: it runs as soon as it is made
};

// Its type, and for a link where it points: what must not change under a refused store.
std::string describe(const fs::path& path) {
    // symlink_status looks at the path itself and does not follow it, so even a link that points
    // at itself can be described.
    const auto status = fs::symlink_status(path);
    std::string text = std::to_string(static_cast<int>(status.type()));
    if (fs::is_symlink(status)) text += " -> " + fs::read_symlink(path).string();
    return text;
}

struct RefusedCase {
    const char* name;
    std::function<void(const fs::path& file)> make;
    const char* fifo = nullptr;  // the FIFO it made in the test's folder, if any
};

// Only a missing file starts empty. Anything else that cannot be read as a file is never
// opened as one and never written over: one warning, defaults in memory, quiet flushes.
TEST_F(SettingsStoreTest, PathThatIsNotAReadableFileIsLeftAsItIs) {
    // Something stands at the path in each case, so none may be taken for a missing file. The last
    // one is a link to its own name: it resolves to nothing, but it is there.
    const RefusedCase cases[] = {
        {"folder", [](const fs::path& file) { fs::create_directory(file); }},
        {"folder with files",
         [](const fs::path& file) { fs::create_directories(file / "inside"); }},
        {"FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "settings.txt"},
        {"link to a device", [](const fs::path& file) { fs::create_symlink("/dev/null", file); }},
        {"link to a FIFO",
         [](const fs::path& file) {
             const fs::path fifo = file.parent_path() / "pipe";
             ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             // The link's text is relative and resolves against the folder that holds the link,
             // not the working directory.
             fs::create_symlink("pipe", file);
         },
         "pipe"},
        {"link loop", [](const fs::path& file) { fs::create_symlink(file.filename(), file); }},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts something of another type under the same name, so the folder is rebuilt.
        // remove_all deletes links themselves and does not follow them, so the device is not
        // touched.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        c.make(file_);
        const std::string before = describe(file_);
        const Names namesBefore = filesIn(folder_);
        {
            std::optional<FifoWatch> watch;
            // The watch has to run before the store is made, since a blocking open would happen in
            // the constructor. The inner scope stops it again before the folder is compared with
            // its earlier state.
            if (c.fifo != nullptr) watch.emplace(folder_ / c.fifo);
            enginetest::LogCapture log;
            engine::SettingsStore store(file_);
            const auto lines = log.lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].priority, LogPriority::Warn);
            EXPECT_EQ(lines[0].tag, "settings");
            EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
            EXPECT_TRUE(store.getBool("sound", true));

            store.setBool("sound", false);
            EXPECT_FALSE(store.flush());
            // The second flush shows that a refusal lasts: it neither writes, nor logs, nor turns
            // into success.
            EXPECT_FALSE(store.flush());
            // The default is true and the value set is false, so the answer has to come from
            // memory.
            EXPECT_FALSE(store.getBool("sound", true)) << "the value stays in memory";
            EXPECT_EQ(log.lines().size(), 1u) << "said once, when reading";
            if (watch) {
                EXPECT_EQ(watch->readers(), 0) << "opened for reading";
            }
        }
        EXPECT_EQ(describe(file_), before);
        EXPECT_EQ(filesIn(folder_), namesBefore);
    }
}

// What a store on an unreadable file did wrong, one bit each: the exit status of the child
// that runs it.
enum UnreadableFault {
    // Powers of two, so that several faults fit into one exit status. All of them together make
    // 15, below the 100 with which the child reports that it could not give up root.
    NotOneWarning = 1,
    FlushSucceeded = 2,
    FlushLogged = 4,
    ValueLost = 8,
};

// Returns bits instead of using the test macros, because a failure recorded in a forked child
// would not reach the parent's results.
int unreadableFileFaults(const fs::path& file) {
    int faults = 0;
    enginetest::LogCapture log;
    engine::SettingsStore store(file);
    const auto lines = log.lines();
    if (lines.size() != 1 || lines[0].priority != LogPriority::Warn ||
        lines[0].text.find(file.string()) == std::string::npos) {
        faults |= NotOneWarning;
    }
    store.setBool("SoundOn", true);
    if (store.flush()) faults |= FlushSucceeded;
    if (log.lines().size() != lines.size()) faults |= FlushLogged;
    // The file says false for this key and the default is false too, so true can come only from
    // the setBool above.
    if (!store.getBool("SoundOn", false)) faults |= ValueLost;
    return faults;
}

TEST_F(SettingsStoreTest, UnreadableFileIsLeftAsItIsAndTheGameRunsOnDefaults) {
    const std::string stored = "settings 1\nSoundOn false\nstars_1 true\nend\n";
    writeBytes(file_, stored);
    fs::permissions(file_, fs::perms::none);
    fs::permissions(folder_, fs::perms::all);  // whoever runs the store could replace the file
    // Root reads every file: the store runs in a child that gives up root first.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group is changed first: once setuid has given up root, setgid would be refused. The
        // child leaves through _exit, since returning would run TearDown and the remaining tests a
        // second time.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(unreadableFileFaults(file_));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int faults = WEXITSTATUS(status);
    // Comes before the bit checks: 100 is 64 + 32 + 4, so it would otherwise be taken for
    // FlushLogged.
    if (faults == 100) GTEST_SKIP() << "cannot give up root";
    EXPECT_FALSE(faults & NotOneWarning) << "one warning naming the file";
    EXPECT_FALSE(faults & FlushSucceeded) << "the flush wrote";
    EXPECT_FALSE(faults & FlushLogged) << "the flush logged again";
    EXPECT_FALSE(faults & ValueLost) << "the value set is not kept in memory";

    // The file has no permissions left, so the test has to restore them before it can read the
    // bytes, unless it runs as root.
    fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readBytes(file_), stored);
    EXPECT_EQ(filesIn(folder_), Names{"settings.txt"});
}

struct LinkCase {
    const char* name;
    std::string link;  // what settings.txt points at
    fs::path target;   // the file it ends at, under the test's folder
    bool targetExists;
    std::string hop;  // a second link in between, when not empty: "hop" points here
};

// The link stays a link, and its target gets the new file, written beside the target.
TEST_F(SettingsStoreTest, FlushWritesThroughASymbolicLink) {
    // In the third case the path leads from settings.txt to "hop" and on to real/settings. In the
    // last one the folder is there but the file is not: such a link counts as nothing stored yet,
    // not as a path to refuse.
    const LinkCase cases[] = {
        {"relative link", "real/settings", "real/settings", true, ""},
        {"absolute link", (folder_ / "elsewhere/settings").string(), "elsewhere/settings", true,
         ""},
        {"link to a link", "hop", "real/settings", true, "real/settings"},
        {"link to a file not made yet", "real/new", "real/new", false, ""},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "real");
        fs::create_directories(folder_ / "elsewhere");
        const fs::path target = folder_ / c.target;
        if (c.targetExists) writeBytes(target, "settings 1\nmusic true\nend\n");
        fs::create_symlink(c.link, file_);
        if (!c.hop.empty()) fs::create_symlink(c.hop, folder_ / "hop");
        const Names namesBefore = filesIn(folder_);

        enginetest::LogCapture log;
        engine::SettingsStore store(file_);
        // An existing target stores "music" as true and a missing one gives the default false, so
        // the answer equals targetExists.
        EXPECT_EQ(store.getBool("music", false), c.targetExists);
        store.setBool("sound", true);
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(log.lines().empty());

        ASSERT_TRUE(fs::is_symlink(file_));
        EXPECT_EQ(fs::read_symlink(file_).string(), c.link);
        EXPECT_EQ(readBytes(target), c.targetExists ? "settings 1\nmusic true\nsound true\nend\n"
                                                    : "settings 1\nsound true\nend\n");
        // Both folders are listed, as a temporary file could be left beside the link or beside the
        // target.
        EXPECT_EQ(filesIn(folder_), namesBefore);
        EXPECT_EQ(filesIn(target.parent_path()), Names{target.filename().string()});
    }
}

TEST_F(SettingsStoreTest, FlushLeavesOtherWritersTemporaryFilesAlone) {
    // Another copy of the program part-way through its flush, under the name that every
    // writer once shared.
    const fs::path theirs = file_.string() + ".tmp";
    const std::string theirBytes = "settings 1\nmusic true\n";
    writeBytes(theirs, theirBytes);
    engine::SettingsStore store(file_);
    store.setBool("sound", true);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readBytes(file_), "settings 1\nsound true\nend\n");
    EXPECT_EQ(readBytes(theirs), theirBytes);

    // Failing at the rename: a folder has taken the file's place since it was read.
    fs::remove(file_);
    fs::create_directories(file_ / "inside");
    enginetest::LogCapture log;
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(readBytes(theirs), theirBytes);
    // settings.txt is now the folder and settings.txt.tmp the other writer's file: the failed
    // flush removed its own temporary file and nothing else.
    EXPECT_EQ(filesIn(folder_), (Names{"settings.txt", "settings.txt.tmp"}));
}

TEST_F(SettingsStoreTest, FailedFlushLogsOneErrorKeepsTheValuesAndLeavesNoTemporaryFile) {
    // The parent folder does not exist, so the new file cannot even be begun.
    const fs::path file = folder_ / "missing folder" / "settings.txt";
    engine::SettingsStore store(file);
    store.setBool("sound", true);
    enginetest::LogCapture log;
    EXPECT_FALSE(store.flush());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, LogPriority::Error);
    EXPECT_EQ(lines[0].tag, "settings");
    EXPECT_NE(lines[0].text.find(file.string()), std::string::npos) << lines[0].text;
    EXPECT_TRUE(store.getBool("sound", false));

    // The rename step failing: a non-empty folder has taken the file's place since it was
    // read (one there from the start would have been refused when reading).
    engine::SettingsStore blocked(file_);
    blocked.setBool("sound", true);
    fs::create_directories(file_ / "inside");
    // Drops the error line of the first store, so that the counts below cover the second one
    // alone.
    log.clear();
    EXPECT_FALSE(blocked.flush());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Error);
    EXPECT_EQ(filesIn(folder_), Names{"settings.txt"}) << "no temporary file left";
    EXPECT_TRUE(fs::exists(file_ / "inside")) << "the rename replaced nothing";
    EXPECT_TRUE(blocked.getBool("sound", false));
}

TEST_F(SettingsStoreTest, KeysThatCannotBeWrittenAreRefused) {
    engine::SettingsStore store(file_);
    enginetest::LogCapture log;
    // Each key would break the line format: an empty one leaves a line starting with the space, a
    // blank inside adds a third word, and a newline splits the entry in two.
    for (const char* key : {"", "two words", "line\nbreak"}) {
        store.setBool(key, true);
        EXPECT_FALSE(store.getBool(key, false)) << key;
    }
    // One line for each refused key; asking for the keys adds none.
    EXPECT_EQ(log.lines().size(), 3u);
    store.setBool("sound", true);
    ASSERT_TRUE(store.flush());
    log.clear();
    engine::SettingsStore reread(file_);
    EXPECT_TRUE(log.lines().empty()) << "the file written stays readable";
    EXPECT_TRUE(reread.getBool("sound", false));
}

TEST_F(SettingsStoreTest, EmptyPathKeepsValuesInMemoryOnly) {
    // The working directory belongs to the whole process, so it is put back before the checks.
    const fs::path previousFolder = fs::current_path();
    fs::current_path(folder_);  // where a relative ".tmp" would land
    enginetest::LogCapture log;
    engine::SettingsStore store;
    store.setBool("sound", true);
    // With no path there is nothing to write, and that counts as success. EXPECT and not ASSERT,
    // which would return here and leave the process in a folder that TearDown removes.
    EXPECT_TRUE(store.flush());
    fs::current_path(previousFolder);
    EXPECT_TRUE(store.getBool("sound", false));
    EXPECT_TRUE(fs::is_empty(folder_)) << "nothing written";
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
