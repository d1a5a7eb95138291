#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Builds one JSON text. Commas go in by themselves; the caller opens and closes objects and
// arrays in order and names every member of an object with key().
class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);

    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(bool flag);
    JsonWriter& value(double number);  // NaN and infinities become null
    JsonWriter& value(float number);   // the shortest text of the float itself: 0.95, not 0.949999
    JsonWriter& value(std::int64_t number);
    JsonWriter& value(int number) { return value(static_cast<std::int64_t>(number)); }
    JsonWriter& value(std::uint64_t number);
    JsonWriter& null();
    // Inserts text that is already JSON (a nested document).
    JsonWriter& raw(std::string_view json);

    const std::string& str() const { return out_; }
    std::string take() { return std::move(out_); }

    static void appendEscaped(std::string& out, std::string_view text);

private:
    void separate();

    std::string out_;
    bool needComma_ = false;
};

}  // namespace host
