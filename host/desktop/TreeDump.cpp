#include "desktop/TreeDump.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "desktop/JsonWriter.hpp"
#include "engine/Action.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "engine/Touch.hpp"

namespace host {

namespace {

std::string withoutNamespace(std::string name) {
    // Only the namespaces before the class, not those inside template arguments.
    const std::size_t open = name.find('<');
    const std::size_t colons = name.rfind("::", open);
    if (colons != std::string::npos) name.erase(0, colons + 2);
    return name;
}

void writeNode(JsonWriter& json, const engine::Node& node, engine::Engine& engine) {
    json.beginObject();
    json.key("type").value(typeNameOf(node));

    json.key("picture");
    const auto* picture = dynamic_cast<const engine::Picture*>(&node);
    if (picture != nullptr && !picture->pictureName().empty()) {
        json.value(picture->pictureName());
    } else {
        json.null();
    }
    json.key("text");
    if (const auto* label = dynamic_cast<const engine::TextLabel*>(&node)) {
        json.value(label->text());
    } else {
        json.null();
    }

    json.key("x").value(node.position().x).key("y").value(node.position().y);
    json.key("sx").value(node.scaleX()).key("sy").value(node.scaleY());
    json.key("rotation").value(node.rotation());
    json.key("z").value(node.localZOrder());
    json.key("tag");
    if (node.tag() == engine::NoTag) {
        json.null();
    } else {
        json.value(node.tag());
    }
    json.key("visible").value(node.isVisible());
    json.key("opacity").value(static_cast<int>(node.opacity()));

    const engine::Rect box =
        node.nodeToWorldTransform().apply(engine::Rect{{0, 0}, node.contentSize()});
    json.key("box")
        .beginArray()
        .value(box.minX())
        .value(box.minY())
        .value(box.maxX())
        .value(box.maxY());
    json.endArray();

    json.key("listener");
    const auto listeners = engine.eventDispatcher().listenersFor(&node);
    if (listeners.empty()) {
        json.null();
    } else {
        json.beginObject()
            .key("enabled")
            .value(listeners.front()->isEnabled())
            .key("paused")
            .value(listeners.front()->isPaused())
            .endObject();
    }

    json.key("actions").beginArray();
    for (const engine::Action* action : node.runningActions()) json.value(action->name());
    json.endArray();

    json.key("children").beginArray();
    for (const auto& child : node.children()) writeNode(json, *child, engine);
    json.endArray();
    json.endObject();
}

}  // namespace

std::string typeNameOf(const engine::Node& node) {
    const char* mangled = typeid(node).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return withoutNamespace(status == 0 && demangled ? demangled.get() : mangled);
}

std::optional<std::string> screenNameOf(const engine::Scene& scene) {
    if (scene.children().empty()) return std::nullopt;
    return typeNameOf(*scene.children().front());
}

std::string treeJson(const engine::Node& node, engine::Engine& engine) {
    JsonWriter json;
    writeNode(json, node, engine);
    return json.take();
}

}  // namespace host
