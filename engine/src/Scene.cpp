/*
 * Starts scenes and layers at the window's size with a zero anchor; a count shared by all layers
 * makes that many coming Layer::init calls fail.
 */
#include "engine/Scene.hpp"

#include "engine/Engine.hpp"

namespace engine {

Scene::Scene() {
    setAnchorPoint({0, 0});
    setContentSize(Engine::current().windowSize());
}

int Layer::failures_ = 0;

Layer::Layer() {
    setAnchorPoint({0, 0});
    setContentSize(Engine::current().windowSize());
}

bool Layer::init() {
    if (failures_ > 0) {
        --failures_;
        return false;
    }
    return true;
}

void Layer::failNextInits(int count) { failures_ = count; }

}  // namespace engine
