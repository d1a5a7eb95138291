/*
 * Turns the runtime type of a node into a readable class name without its namespaces, and names a
 * screen after the first child of its scene.
 */
#include "engine/ClassName.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Scene.hpp"

namespace engine {

namespace {

std::string withoutNamespace(std::string name) {
    // Only the namespaces before the class, not those inside template arguments.
    const std::size_t open = name.find('<');
    // Searches backwards from the '<': in "a::B<c::D>" it finds position 1, leaving "B<c::D>".
    // Without a '<' the whole name is searched.
    const std::size_t colons = name.rfind("::", open);
    if (colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

}  // namespace

std::string classNameOf(const Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return withoutNamespace(status == 0 && demangled ? demangled.get() : mangled);
}

std::optional<std::string> screenNameOf(const Scene& scene) {
    if (scene.children().empty()) return std::nullopt;
    return classNameOf(*scene.children().front());
}

}  // namespace engine
