/*
 * Walks a node tree depth first, parent before children, and writes it as one nested JSON object.
 * Each node gets the same keys in the same order, with null where it has no such value, so a
 * reader needn't test for missing keys. One JsonWriter is passed down the recursion, and its text
 * is taken at the end.
 */
#include "desktop/TreeDump.hpp"

#include "desktop/JsonWriter.hpp"
#include "engine/Action.hpp"
#include "engine/ClassName.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "engine/Touch.hpp"

namespace host {

namespace {

void writeNode(JsonWriter& json, const engine::Node& node, engine::Engine& engine) {
    json.beginObject();
    json.key("type").value(engine::classNameOf(node));

    json.key("picture");
    // The casts find what kind of node this is; a picture with an empty name is written as null,
    // just like a node that is no picture.
    const auto* picture = dynamic_cast<const engine::Picture*>(&node);
    if (picture != nullptr && !picture->pictureName().empty()) {
        json.value(picture->pictureName());
    } else {
        json.null();
    }
    json.key("text");
    // A label with empty text gives an empty string, so null here means that the node is no label.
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
    // NoTag is the engine's mark for an unset tag and is written as null rather than as its
    // number.
    if (node.tag() == engine::NoTag) {
        json.null();
    } else {
        json.value(node.tag());
    }
    json.key("visible").value(node.isVisible());
    json.key("opacity").value(static_cast<int>(node.opacity()));

    // The content rectangle is taken to world space and written as two corners, not as a size: an
    // unscaled 100 x 50 node whose lower corner lands at (20, 30) gives 20, 30, 120, 80.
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
    // A node may have several listeners; the state of the first in the dispatcher's list stands
    // for them.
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
    // Each child writes a whole object into the open array, so the depth of the recursion is the
    // depth of the tree.
    for (const auto& child : node.children()) writeNode(json, *child, engine);
    json.endArray();
    json.endObject();
}

}  // namespace

std::string treeJson(const engine::Node& node, engine::Engine& engine) {
    JsonWriter json;
    writeNode(json, node, engine);
    return json.take();
}

}  // namespace host
