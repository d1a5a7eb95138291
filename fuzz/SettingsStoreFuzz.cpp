// Fuzz target: the settings file reader (engine::SettingsStore). The input becomes the
// file the store reads. Whatever the store made of it, its flush must write a file that
// reads back without complaint and that, flushed again, gives the same bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "FuzzCheck.hpp"
#include "engine/Log.hpp"
#include "engine/SettingsStore.hpp"

namespace {

namespace fs = std::filesystem;

fs::path folder;
fs::path file;
int complaints = 0;

void removeFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fs::temp_directory_path() / ("fuzz-settings-store-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    file = folder / "settings";
    std::atexit(removeFolder);
    engine::setLogSink(
        [](engine::LogPriority, std::string_view, std::string_view) { ++complaints; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
    FUZZ_CHECK(std::fclose(out) == 0);

    engine::SettingsStore store(file);
    (void)store.getBool("SoundOn", false);
    FUZZ_CHECK(store.flush());
    const std::string flushed = readAll(file);
    complaints = 0;
    engine::SettingsStore again(file);
    FUZZ_CHECK(complaints == 0);
    FUZZ_CHECK(again.flush());
    FUZZ_CHECK(readAll(file) == flushed);
    return 0;
}
