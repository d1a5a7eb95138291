#include "engine/SettingsStore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Log.hpp"

namespace engine {

namespace {

constexpr std::string_view Header = "settings 1";
constexpr std::string_view Footer = "end";
constexpr std::string_view DamagedSuffix = ".damaged";
constexpr int MaxLinks = 40;  // as many as the kernel follows before ELOOP

// Printable, no spaces: a key must survive the "KEY value" line unchanged.
bool isValidKey(std::string_view key) {
    if (key.empty()) return false;
    for (char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7f) return false;
    }
    return true;
}

std::string quoted(const std::filesystem::path& file) {
    std::string text = "\"";
    text += file.string();
    text += '"';
    return text;
}

std::string errorText(int error) { return std::generic_category().message(error); }

// "KEY true" or "KEY false", nothing more.
std::optional<std::pair<std::string_view, bool>> parseLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (!isValidKey(key)) return std::nullopt;
    if (value == "true") return std::pair{key, true};
    if (value == "false") return std::pair{key, false};
    return std::nullopt;
}

// The exact format flush() writes; anything else is corrupt.
std::optional<std::map<std::string, bool>> parseSettings(std::string_view text) {
    std::map<std::string, bool> values;
    std::size_t pos = 0;
    bool first = true;
    while (pos < text.size()) {
        const std::size_t newline = text.find('\n', pos);
        const bool lastLine = newline == std::string_view::npos;
        const std::string_view line =
            text.substr(pos, lastLine ? std::string_view::npos : newline - pos);
        pos = lastLine ? text.size() : newline + 1;

        if (first) {
            if (line != Header) return std::nullopt;
            first = false;
            continue;
        }
        if (line == Footer) {
            if (pos != text.size()) return std::nullopt;  // bytes after the end line
            return values;
        }
        const auto entry = parseLine(line);
        if (!entry) return std::nullopt;
        if (!values.emplace(std::string(entry->first), entry->second).second) return std::nullopt;
    }
    return std::nullopt;  // cut off before the end line
}

// What a corrupt file still says: every line that ends in a newline and parses. A line
// without its newline may be cut short; of a repeated key the first line counts, as the
// damage is more likely further on.
std::map<std::string, bool> salvageSettings(std::string_view text) {
    std::map<std::string, bool> values;
    std::size_t pos = 0;
    for (std::size_t newline; (newline = text.find('\n', pos)) != std::string_view::npos;
         pos = newline + 1) {
        if (const auto entry = parseLine(text.substr(pos, newline - pos))) {
            values.emplace(std::string(entry->first), entry->second);
        }
    }
    return values;
}

// The file that `file` ends at once every link in its last part is followed: a flush
// replaces that file, so the links stay links. A missing file is returned as it is.
std::optional<std::filesystem::path> followLinks(std::filesystem::path file, int& error) {
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0) {
            if (errno == ENOENT) return file;
            error = errno;
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return file;
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(file, linkError);
        if (linkError) {
            error = linkError.value();
            return std::nullopt;
        }
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    error = ELOOP;
    return std::nullopt;
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// A name no other writer uses, so that two programs on one store never write into or
// remove each other's file: the process id for other programs, the count for this one.
// O_EXCL passes over a file that a writer left behind with the same name.
int createTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    static std::atomic<unsigned> count{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;  // errno is still EEXIST
}

// Writes `bytes` beside `target` and renames them over it: a crash leaves the old file or
// the new one. On failure, the reason, and only this writer's own file is removed.
std::optional<std::string> replaceFile(const std::filesystem::path& target,
                                       std::string_view bytes) {
    std::filesystem::path temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) return errorText(errno);
    bool written = writeAll(fd, bytes);
    // Without the sync a crash soon after the rename could still leave an empty file.
    written = written && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return std::nullopt;
    if (written) error = errno;
    ::unlink(temporary.c_str());
    return errorText(error);
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) read();
}

void SettingsStore::read() {
    const auto leaveAlone = [this](const std::string& reason) {
        isLeftAlone_ = true;
        logWarning("settings", reason + "; running on defaults, and it is never written over");
    };
    const auto cannotRead = [&](int error) {
        leaveAlone("cannot read " + quoted(file_) + ": " + errorText(error));
    };

    int error = 0;
    const auto target = followLinks(file_, error);
    if (!target) return cannotRead(error);
    // Looked at before opening: opening a FIFO waits for a writer, opening a device may do
    // anything.
    struct stat info {};
    if (::stat(target->c_str(), &info) != 0) {
        if (errno == ENOENT) return;  // first run: nothing stored yet
        return cannotRead(errno);
    }
    if (!S_ISREG(info.st_mode)) return leaveAlone(quoted(file_) + " is " + kindOf(info.st_mode));
    // O_NONBLOCK: a FIFO put in the file's place since the look must not block either.
    const int fd = ::open(target->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return;  // removed since the look
        return cannotRead(errno);
    }
    const bool isLooked = ::fstat(fd, &info) == 0;
    const int statError = errno;
    if (!isLooked || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (!isLooked) return cannotRead(statError);
        return leaveAlone(quoted(file_) + " is " + kindOf(info.st_mode));
    }
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else if (errno != EINTR) {
            const int readError = errno;
            ::close(fd);
            return cannotRead(readError);
        }
    }
    ::close(fd);

    if (auto values = parseSettings(text)) {
        values_ = std::move(*values);
        return;
    }
    values_ = salvageSettings(text);
    std::string kept;
    for (const auto& [key, value] : values_) kept += (kept.empty() ? "" : ", ") + key;
    std::filesystem::path copy = *target;
    copy += DamagedSuffix;
    logWarning("settings",
               quoted(file_) + " is corrupt; " +
                   (values_.empty() ? std::string("no setting in it could be kept")
                                    : "kept " + std::to_string(values_.size()) +
                                          (values_.size() == 1 ? " setting" : " settings") +
                                          " of its complete lines: " + kept) +
                   "; it is copied to " + quoted(copy) + " before the next write");
    damaged_ = std::move(text);
}

bool SettingsStore::getBool(const std::string& key, bool defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setBool(const std::string& key, bool value) {
    if (!isValidKey(key)) {
        logError("settings", "key \"" + key + "\" has spaces or is empty; not stored");
        return;
    }
    values_[key] = value;
    if (observer_.stored) observer_.stored(key, value);
}

bool SettingsStore::flush() {
    if (observer_.flushed) observer_.flushed();
    if (file_.empty()) return true;
    if (isLeftAlone_) return false;  // said once, when reading

    int error = 0;
    const auto target = followLinks(file_, error);
    if (!target) {
        logError("settings", "cannot write " + quoted(file_) + ": " + errorText(error));
        return false;
    }
    if (damaged_) {
        std::filesystem::path copy = *target;
        copy += DamagedSuffix;
        if (const auto reason = replaceFile(copy, *damaged_)) {
            logError("settings", "cannot keep corrupt " + quoted(file_) + " as " + quoted(copy) +
                                     ": " + *reason + "; not written over");
            return false;
        }
        damaged_.reset();
    }

    std::string text(Header);
    text += '\n';
    for (const auto& [key, value] : values_) {
        text += key;
        text += value ? " true\n" : " false\n";
    }
    text += Footer;
    text += '\n';
    if (const auto reason = replaceFile(*target, text)) {
        logError("settings", "cannot write " + quoted(file_) + ": " + *reason);
        return false;
    }
    return true;
}

}  // namespace engine
