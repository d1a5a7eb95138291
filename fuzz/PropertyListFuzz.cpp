// Fuzz target: the property-list reader (engine::PropertyList::parse), as the particle
// files reach it.
#include <cstdint>
#include <string>

#include "FuzzCheck.hpp"
#include "engine/Log.hpp"
#include "engine/PropertyList.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // One log line a rejected input would drown the fuzzer's own output.
    engine::setLogSink([](engine::LogPriority, std::string_view, std::string_view) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    const auto list = engine::PropertyList::parse(xml, "fuzz input");
    if (!list) return 0;
    // Keys the particle reader asks for, and one no file has.
    for (const char* key : {"maxParticles", "duration", "textureFileName", "", "absent key"}) {
        const bool has = list->has(key);
        const float number = list->number(key, -1.0f);
        const std::string text = list->string(key, "default");
        if (!has) FUZZ_CHECK(number == -1.0f && text == "default");
    }
    return 0;
}
