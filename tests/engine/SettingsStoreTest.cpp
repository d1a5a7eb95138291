#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "LogCapture.hpp"
#include "engine/SettingsStore.hpp"

namespace {

namespace fs = std::filesystem;
using engine::LogPriority;

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

class SettingsStoreTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() /
                  ("settings-test-" + std::to_string(::getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "settings.txt";
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
    fs::path file_;
};

TEST_F(SettingsStoreTest, FlushWritesTheFormatAndALaterStoreReadsItBack) {
    {
        engine::SettingsStore store(file_);
        store.setBool("sound", true);
        store.setBool("music", false);
        store.setBool("sound", false);
        store.setBool("LEVEL_2_done", true);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readBytes(file_), "settings 1\nLEVEL_2_done true\nmusic false\nsound false\nend\n");
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));

    enginetest::LogCapture log;
    engine::SettingsStore store(file_);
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
        EXPECT_EQ(store.getBool("sound", false), bytes.find("sound") != std::string::npos);
    }
}

std::string randomBytes(std::size_t count) {
    std::mt19937 generator(20240601);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xff);
    return bytes;
}

const std::string GoodFile = "settings 1\nmusic true\nsound true\nstars_1 true\nend\n";

struct CorruptCase {
    const char* name;
    std::string bytes;
};

// Every one of these must read as empty with one warning, and be replaced whole by a flush.
TEST_F(SettingsStoreTest, CorruptFileWarnsOnceReadsEmptyAndIsReplacedByTheNextFlush) {
    const CorruptCase cases[] = {
        {"cut off half-way", GoodFile.substr(0, GoodFile.size() / 2)},
        {"cut off just before end", GoodFile.substr(0, GoodFile.size() - 2)},
        {"random bytes", randomBytes(300)},
        {"empty file", ""},
        {"bad value", "settings 1\nmusic yes\nend\n"},
        {"other version", "settings 2\nmusic true\nend\n"},
        {"no header", "music true\nend\n"},
        {"key without value", "settings 1\nmusic\nend\n"},
        {"two spaces", "settings 1\nmusic  true\nend\n"},
        {"empty key", "settings 1\n true\nend\n"},
        {"carriage returns", "settings 1\r\nmusic true\r\nend\r\n"},
        {"duplicate key", "settings 1\nmusic true\nmusic false\nend\n"},
        {"bytes after end", GoodFile + "sound false\n"},
    };
    for (const CorruptCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file_, c.bytes);
        enginetest::LogCapture log;
        engine::SettingsStore store(file_);

        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, LogPriority::Warn);
        EXPECT_EQ(lines[0].tag, "settings");
        EXPECT_NE(lines[0].text.find(file_.string()), std::string::npos) << lines[0].text;
        EXPECT_FALSE(store.getBool("music", false)) << "nothing is taken from a corrupt file";
        EXPECT_FALSE(store.getBool("sound", false));

        store.setBool("sound", true);
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(readBytes(file_), "settings 1\nsound true\nend\n");
        EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

TEST_F(SettingsStoreTest, UnreadableFileWarnsOnceAndReadsEmpty) {
    fs::create_directory(file_);  // a folder where the file should be
    enginetest::LogCapture log;
    engine::SettingsStore store(file_);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Warn);
    EXPECT_NE(log.lines()[0].text.find(file_.string()), std::string::npos);
    EXPECT_TRUE(store.getBool("sound", true));
}

TEST_F(SettingsStoreTest, FailedFlushLogsOneErrorKeepsTheValuesAndLeavesNoTemporaryFile) {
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

    // The rename step failing: the target is a non-empty folder.
    fs::create_directories(file_ / "inside");
    engine::SettingsStore blocked(file_);  // warns: a folder does not read as settings
    blocked.setBool("sound", true);
    log.clear();
    EXPECT_FALSE(blocked.flush());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Error);
    EXPECT_FALSE(fs::exists(file_.string() + ".tmp"));
    EXPECT_TRUE(fs::exists(file_ / "inside")) << "the rename replaced nothing";
}

TEST_F(SettingsStoreTest, KeysThatCannotBeWrittenAreRefused) {
    engine::SettingsStore store(file_);
    enginetest::LogCapture log;
    for (const char* key : {"", "two words", "line\nbreak"}) {
        store.setBool(key, true);
        EXPECT_FALSE(store.getBool(key, false)) << key;
    }
    EXPECT_EQ(log.lines().size(), 3u);
    store.setBool("sound", true);
    ASSERT_TRUE(store.flush());
    log.clear();
    engine::SettingsStore reread(file_);
    EXPECT_TRUE(log.lines().empty()) << "the file written stays readable";
    EXPECT_TRUE(reread.getBool("sound", false));
}

TEST_F(SettingsStoreTest, EmptyPathKeepsValuesInMemoryOnly) {
    const fs::path previousFolder = fs::current_path();
    fs::current_path(folder_);  // where a relative ".tmp" would land
    enginetest::LogCapture log;
    engine::SettingsStore store;
    store.setBool("sound", true);
    EXPECT_TRUE(store.flush());
    fs::current_path(previousFolder);
    EXPECT_TRUE(store.getBool("sound", false));
    EXPECT_TRUE(fs::is_empty(folder_)) << "nothing written";
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
