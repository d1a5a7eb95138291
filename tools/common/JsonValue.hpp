#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tools {

// A parsed JSON value: enough to read the events of picture-match, trees included. Copies
// share their arrays and objects, which are never changed once parsed.
class JsonValue {
public:
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;

    JsonValue() = default;  // null
    // nullopt when the text is not one JSON value, when an object names a key twice, or when
    // it nests deeper than any event does.
    [[nodiscard]] static std::optional<JsonValue> parse(std::string_view text);

    bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool isBool() const { return std::holds_alternative<bool>(value_); }
    bool isNumber() const { return std::holds_alternative<double>(value_); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(value_); }
    bool isObject() const { return std::holds_alternative<std::shared_ptr<Object>>(value_); }

    bool asBool() const { return std::get<bool>(value_); }
    double asNumber() const { return std::get<double>(value_); }
    const std::string& asString() const { return std::get<std::string>(value_); }
    const Array& asArray() const { return *std::get<std::shared_ptr<Array>>(value_); }
    const Object& asObject() const { return *std::get<std::shared_ptr<Object>>(value_); }

    bool has(const std::string& key) const;
    // The member, or null when absent (or when this is no object).
    const JsonValue& operator[](const std::string& key) const;
    // A string member, or "" when it is absent or no string.
    std::string text(const std::string& key) const;

private:
    friend class JsonParser;
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        value_;
};

}  // namespace tools
