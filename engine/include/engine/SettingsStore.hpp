#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace engine {

// Booleans by key, kept in one file that the host chooses.
class SettingsStore {
public:
    // Reads the file. Missing: empty. Unreadable or corrupt: one warning naming the file,
    // empty, and the next flush replaces it whole.
    explicit SettingsStore(std::filesystem::path file = {});

    bool getBool(const std::string& key, bool defaultValue) const;
    void setBool(const std::string& key, bool value);
    // Writes a new file beside the old one and renames it over it. False on failure
    // (with one error line); the values stay in memory.
    bool flush();

    const std::filesystem::path& file() const { return file_; }

    // Told of every value stored and of every flush, in call order (the desktop host's
    // events).
    struct Observer {
        std::function<void(const std::string& key, bool value)> stored;
        std::function<void()> flushed;
    };
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::filesystem::path file_;
    std::map<std::string, bool> values_;
    Observer observer_;
};

}  // namespace engine
