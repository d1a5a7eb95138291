#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace engine {

// The top-level dictionary of an XML property-list file: numbers (real, integer, true,
// false) and strings by key. Nested containers are skipped.
class PropertyList {
public:
    // nullopt with one error line naming the file when it is missing or not a plist.
    [[nodiscard]] static std::optional<PropertyList> load(const std::filesystem::path& file);
    [[nodiscard]] static std::optional<PropertyList> parse(const std::string& xml,
                                                           const std::string& name);

    float number(const std::string& key, float defaultValue = 0.0f) const;
    // The number as the file gave it, before any narrowing; nullopt when absent or a string.
    std::optional<double> findNumber(const std::string& key) const;
    std::string string(const std::string& key, const std::string& defaultValue = {}) const;
    bool has(const std::string& key) const;

private:
    void setNumber(const std::string& key, double value);
    void setString(const std::string& key, std::string value);

    std::map<std::string, double> numbers_;
    std::map<std::string, std::string> strings_;
};

}  // namespace engine
