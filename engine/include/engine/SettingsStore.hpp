#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace engine {

// Booleans by key, kept in one file that the host chooses.
class SettingsStore {
public:
    // Reads the file, through symbolic links. Missing: empty. Corrupt: one warning naming
    // the file, the settings of its complete valid lines, and the next flush keeps a copy
    // of it as "<file>.damaged" first. Unreadable, or not a regular file (a folder, a FIFO,
    // a device): one warning, empty, and no flush ever writes there.
    explicit SettingsStore(std::filesystem::path file = {});

    bool getBool(const std::string& key, bool defaultValue) const;
    void setBool(const std::string& key, bool value);
    // Writes a new file beside the old one (beside a link's target, leaving the link) and
    // renames it over it. False on failure, with one error line, or with none when reading
    // already said that the file is left alone; the values stay in memory.
    [[nodiscard]] bool flush();

    const std::filesystem::path& file() const { return file_; }

    // Told of every value stored and of every flush, in call order (the desktop host's
    // events).
    struct Observer {
        std::function<void(const std::string& key, bool value)> stored;
        std::function<void()> flushed;
    };
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    void read();

    std::filesystem::path file_;
    std::map<std::string, bool> values_;
    Observer observer_;
    bool isLeftAlone_ = false;            // there, but not readable as a settings file
    std::optional<std::string> damaged_;  // a corrupt file's bytes, until a flush copies them
};

}  // namespace engine
