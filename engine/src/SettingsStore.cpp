#include "engine/SettingsStore.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Log.hpp"

namespace engine {

namespace {

constexpr std::string_view Header = "settings 1";
constexpr std::string_view Footer = "end";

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
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, space);
        const std::string_view value = line.substr(space + 1);
        if (!isValidKey(key)) return std::nullopt;
        bool flag = false;
        if (value == "true") {
            flag = true;
        } else if (value != "false") {
            return std::nullopt;
        }
        if (!values.emplace(std::string(key), flag).second) return std::nullopt;
    }
    return std::nullopt;  // cut off before the end line
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {
    if (file_.empty()) return;

    std::FILE* in = std::fopen(file_.c_str(), "rb");
    if (in == nullptr) {
        if (errno == ENOENT) return;  // first run: nothing stored yet
        logWarning("settings", "cannot read " + quoted(file_) + ": " +
                                   std::generic_category().message(errno) + "; starting empty");
        return;
    }
    std::string text;
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, count);
    const bool readFailed = std::ferror(in) != 0;
    const int error = errno;
    std::fclose(in);
    if (readFailed) {
        logWarning("settings", "cannot read " + quoted(file_) + ": " +
                                   std::generic_category().message(error) + "; starting empty");
        return;
    }

    if (auto values = parseSettings(text)) {
        values_ = std::move(*values);
    } else {
        logWarning("settings", quoted(file_) + " is corrupt; starting empty");
    }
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

    std::string text(Header);
    text += '\n';
    for (const auto& [key, value] : values_) {
        text += key;
        text += value ? " true\n" : " false\n";
    }
    text += Footer;
    text += '\n';

    std::filesystem::path temporary = file_;
    temporary += ".tmp";
    const auto fail = [&](const std::string& reason) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        logError("settings", "cannot write " + quoted(file_) + ": " + reason);
        return false;
    };

    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (out == nullptr) return fail(std::generic_category().message(errno));
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = written && std::fflush(out) == 0;
    // Without the sync a crash soon after the rename could still leave an empty file.
    written = written && ::fsync(::fileno(out)) == 0;
    int error = errno;
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) return fail(std::generic_category().message(error));

    std::error_code renameError;
    std::filesystem::rename(temporary, file_, renameError);
    if (renameError) return fail(renameError.message());
    return true;
}

}  // namespace engine
