#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monkey {

// A parsed JSON value: enough to read the events of picture-match, trees included.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Json> items;        // Array; Object: the values, in the order of `keys`
    std::vector<std::string> keys;  // Object

    // nullopt when the text is not one JSON value (or nests deeper than any event does).
    static std::optional<Json> parse(std::string_view text);

    // The member named `key` of an object; null when absent or when this is no object.
    const Json* find(std::string_view key) const;
    std::optional<double> numberAt(std::string_view key) const;
    // The string member, or "" when absent or not a string.
    std::string stringAt(std::string_view key) const;
};

}  // namespace monkey
