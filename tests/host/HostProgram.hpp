#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/JsonValue.hpp"

namespace hosttest {

// A scratch folder of the test's own, removed with everything in it.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Events of the program in the order in which it wrote them.
struct EventList {
    std::vector<tools::JsonValue> events;

    // Events named `name` ("log", "scene", ...), oldest first.
    std::vector<tools::JsonValue> named(const std::string& name) const;
    // The first event after index `from` that satisfies `match`, and its index.
    std::optional<std::size_t> find(const std::function<bool(const tools::JsonValue&)>& match,
                                    std::size_t from = 0) const;
};

struct ProgramRun : EventList {
    int exitCode = -1;  // -1: did not end normally
    std::string out;
    std::string err;
    // events: the lines of out that are JSON objects
    std::vector<std::string> badLines;  // the lines of out that are not
};

// Runs a program with `input` on its standard input (then closed) and collects its output.
// `environment` entries ("NAME=value") are added to the test's own.
ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& environment = {});

// picture-match --headless with a settings file in `scratch`, the built assets and the
// given extra options, running `script`.
ProgramRun runHeadless(const ScratchDir& scratch, const std::string& script,
                       const std::vector<std::string>& options = {});
// The command line of such a run.
std::vector<std::string> headlessArguments(const ScratchDir& scratch,
                                           const std::vector<std::string>& options = {});

std::string pictureMatchPath();
std::filesystem::path assetDir();

// The node of a tree event whose picture is `name`, first in drawing order; null if none.
const tools::JsonValue* findPictureNode(const tools::JsonValue& node, const std::string& name);
// Every node of the tree in drawing order.
void flattenTree(const tools::JsonValue& node, std::vector<const tools::JsonValue*>& out);

}  // namespace hosttest
