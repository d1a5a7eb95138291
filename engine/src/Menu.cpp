/*
 * Picture buttons and the menu that turns touches into presses on them. The menu follows one touch
 * through selected_ and touchId_: its start highlights and claims, its moves shift the highlight,
 * its end clears the state and may activate the item, and a cancel clears without activating.
 * itemAt() does the hit test for the first three. The touch handlers capture the menu, which is
 * also passed as the node their listener belongs to.
 */
#include "engine/Menu.hpp"

#include "engine/Engine.hpp"
#include "engine/Touch.hpp"

namespace engine {

// normal_ is read back from the base, which is built first, so that deselecting restores the
// texture the picture began with.
ImageMenuItem::ImageMenuItem(std::shared_ptr<Texture> normal, std::shared_ptr<Texture> selected,
                             Handler handler)
    : Picture(normal),
      normal_(texture()),
      selectedPicture_(std::move(selected)),
      handler_(std::move(handler)) {
    // Without a second picture, a pressed item looks the same as a resting one.
    if (!selectedPicture_) selectedPicture_ = normal_;
}

std::unique_ptr<ImageMenuItem> ImageMenuItem::create(const std::string& normal,
                                                     const std::string& selected, Handler handler) {
    TextureCache& cache = Engine::current().textureCache();
    auto normalTexture = cache.load(normal);
    auto selectedTexture = selected == normal ? normalTexture : cache.load(selected);
    return std::make_unique<ImageMenuItem>(std::move(normalTexture), std::move(selectedTexture),
                                           std::move(handler));
}

void ImageMenuItem::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    setTexture(selected ? selectedPicture_ : normal_);
}

void ImageMenuItem::activate() {
    if (handler_) handler_(this);
}

Menu::Menu(std::vector<std::unique_ptr<ImageMenuItem>> items) {
    setAnchorPoint({0, 0});
    setContentSize(Engine::current().windowSize());
    int z = 0;
    // Rising z puts later items in front, and so first in the hit test where items overlap.
    for (auto& item : items) addChild(std::move(item), z++);

    auto listener = std::make_unique<TouchListener>();
    listener->onTouchesBegan = [this](const std::vector<const Touch*>& touches, TouchEvent& e) {
        if (selected_ != nullptr) return;  // one touch at a time
        // Relies on being called with at least one touch. If that one misses the items, it stays
        // unclaimed.
        const Touch& t = *touches.front();
        ImageMenuItem* item = itemAt(Engine::current().convertToWorld(t.locationInView));
        if (item == nullptr) return;
        selected_ = item;
        touchId_ = t.id;
        item->setSelected(true);
        e.claim(t);
    };
    listener->onTouchesMoved = [this](const std::vector<const Touch*>& touches, TouchEvent&) {
        for (const Touch* t : touches) {
            // Once the finger has slid off the items, selected_ is null and its further moves are
            // skipped, so sliding back does not highlight again. touchId_ stays set, so the end of
            // the touch is still recognised.
            if (t->id != touchId_ || selected_ == nullptr) continue;
            ImageMenuItem* item = itemAt(Engine::current().convertToWorld(t->locationInView));
            if (item == selected_) continue;
            selected_->setSelected(false);
            selected_ = item;
            if (item != nullptr) item->setSelected(true);
        }
    };
    listener->onTouchesEnded = [this](const std::vector<const Touch*>& touches, TouchEvent&) {
        for (const Touch* t : touches) {
            if (t->id != touchId_) continue;
            ImageMenuItem* item = selected_;
            // Cleared before the handler runs in activate(), so the menu is ready for a new touch
            // whatever the handler does.
            selected_ = nullptr;
            touchId_ = -1;
            if (item == nullptr) continue;
            item->setSelected(false);
            // Tested again at the point of lifting, which may differ from the last move: an item
            // is activated just when the finger leaves the screen over it.
            if (item == itemAt(Engine::current().convertToWorld(t->locationInView)))
                item->activate();
        }
    };
    listener->onTouchesCancelled = [this](const std::vector<const Touch*>& touches, TouchEvent&) {
        for (const Touch* t : touches) {
            if (t->id != touchId_) continue;
            if (selected_ != nullptr) selected_->setSelected(false);
            selected_ = nullptr;
            touchId_ = -1;
        }
    };
    listener_ = Engine::current().eventDispatcher().addListener(std::move(listener), this);
}

Menu::~Menu() = default;

std::unique_ptr<Menu> Menu::create(std::vector<std::unique_ptr<ImageMenuItem>> items) {
    return std::make_unique<Menu>(std::move(items));
}

ImageMenuItem* Menu::itemAt(Vec2 world) const {
    // Bounding boxes of items are in the menu's space, so the point is brought there first. Hidden
    // items are passed over and let the touch through to those behind.
    const Vec2 local = convertToNodeSpace(world);
    // Front-most first.
    const auto items = children();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = dynamic_cast<ImageMenuItem*>(it->get());
        if (item != nullptr && item->isVisible() && item->boundingBox().containsPoint(local)) {
            return item;
        }
    }
    return nullptr;
}

}  // namespace engine
