/*
 * Reads an XML property list into two flat maps, one of numbers and one of strings, and answers
 * lookups with a default for what is absent. load reads the file whole and hands it to parse,
 * which pairs each key element with the value element after it. Faults in reading or in the outer
 * structure are logged and give nullopt, while a value that cannot be used is dropped silently.
 */
#include "engine/PropertyList.hpp"

#include <tinyxml2.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "engine/Log.hpp"

namespace engine {

namespace {

void logFailure(const std::string& name, const std::string& reason) {
    logError("plist", "cannot load property list \"" + name + "\": " + reason);
}

std::string_view trimmed(const char* text) {
    std::string_view view = text == nullptr ? std::string_view{} : std::string_view{text};
    const auto first = view.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = view.find_last_not_of(" \t\r\n");
    // For " 42 " first is 1 and last is 2, so 2 characters are kept.
    return view.substr(first, last - first + 1);
}

// from_chars rather than strtod: the decimal point must not depend on the locale.
template <typename T>
bool parseNumber(const char* text, T& value) {
    const std::string_view digits = trimmed(text);
    if (digits.empty()) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops at the first character it cannot use, so the end is checked too: "12px" is
    // refused rather than read as 12.
    return error == std::errc{} && end == digits.data() + digits.size();
}

}  // namespace

std::optional<PropertyList> PropertyList::load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) {
        logFailure(name, "file not found");
        return std::nullopt;
    }
    std::string xml;
    char buffer[8192];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) xml.append(buffer, count);
    // fread gives 0 at the end and on an error alike; ferror tells them apart, and must be asked
    // before fclose.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        logFailure(name, "cannot read file");
        return std::nullopt;
    }
    return parse(xml, name);
}

std::optional<PropertyList> PropertyList::parse(const std::string& xml, const std::string& name) {
    tinyxml2::XMLDocument document;
    if (document.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        logFailure(name, "not XML");
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    // The root must be plist and its first child element the dict; a bare dict as root is refused.
    const tinyxml2::XMLElement* dict = root != nullptr && std::strcmp(root->Name(), "plist") == 0
                                           ? root->FirstChildElement()
                                           : nullptr;
    if (dict == nullptr || std::strcmp(dict->Name(), "dict") != 0) {
        logFailure(name, "no top-level dict");
        return std::nullopt;
    }

    PropertyList list;
    // The key waiting for its value. It points into document's text, but the setters take a
    // std::string made from it, so list may outlive document.
    const char* key = nullptr;
    for (auto* element = dict->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const std::string_view tag = element->Name();
        if (tag == "key") {
            key = element->GetText() == nullptr ? "" : element->GetText();
            continue;
        }
        if (key == nullptr) continue;  // a value without a key
        if (tag == "real") {
            double value = 0;
            // An unreadable number stores nothing, so an earlier value of the same key stays.
            if (parseNumber(element->GetText(), value)) list.setNumber(key, value);
        } else if (tag == "integer") {
            long long value = 0;
            if (parseNumber(element->GetText(), value)) {
                list.setNumber(key, static_cast<double>(value));
            }
        } else if (tag == "true" || tag == "false") {
            // Booleans share the number map, so number() returns 1 or 0 for them.
            list.setNumber(key, tag == "true" ? 1.0 : 0.0);
        } else if (tag == "string") {
            list.setString(key, element->GetText() == nullptr ? "" : element->GetText());
        }
        // Nested dicts and arrays, dates and data: skipped along with their key.
        key = nullptr;
    }
    return list;
}

// A repeated key keeps its last value, whatever its type.
void PropertyList::setNumber(const std::string& key, double value) {
    // Erasing from the other map keeps a key in one map at most.
    strings_.erase(key);
    numbers_[key] = value;
}

void PropertyList::setString(const std::string& key, std::string value) {
    numbers_.erase(key);
    strings_[key] = std::move(value);
}

float PropertyList::number(const std::string& key, float defaultValue) const {
    const auto it = numbers_.find(key);
    // A key held as a string also gives the default. The double is narrowed to float here;
    // findNumber returns it whole.
    return it == numbers_.end() ? defaultValue : static_cast<float>(it->second);
}

std::optional<double> PropertyList::findNumber(const std::string& key) const {
    const auto it = numbers_.find(key);
    if (it == numbers_.end()) return std::nullopt;
    return it->second;
}

std::string PropertyList::string(const std::string& key, const std::string& defaultValue) const {
    const auto it = strings_.find(key);
    return it == strings_.end() ? defaultValue : it->second;
}

bool PropertyList::has(const std::string& key) const {
    return numbers_.count(key) != 0 || strings_.count(key) != 0;
}

}  // namespace engine
