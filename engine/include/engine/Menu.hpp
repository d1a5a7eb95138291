#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Picture.hpp"

namespace engine {

class TouchListener;

// A button of a menu: a normal and a selected picture and a call-back taking the item.
class ImageMenuItem : public Picture {
public:
    using Handler = std::function<void(ImageMenuItem*)>;
    ImageMenuItem(std::shared_ptr<Texture> normal, std::shared_ptr<Texture> selected,
                  Handler handler);
    [[nodiscard]] static std::unique_ptr<ImageMenuItem> create(const std::string& normal,
                                                               const std::string& selected,
                                                               Handler handler);

    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void activate();

private:
    std::shared_ptr<Texture> normal_;
    std::shared_ptr<Texture> selectedPicture_;
    Handler handler_;
    bool selected_ = false;
};

// Items at z 0, 1, 2 ... in order, with a touch handling of its own that works while the
// menu is on stage, whatever the listeners of its ancestors do.
class Menu : public Node {
public:
    explicit Menu(std::vector<std::unique_ptr<ImageMenuItem>> items);
    ~Menu() override;
    [[nodiscard]] static std::unique_ptr<Menu> create(
        std::vector<std::unique_ptr<ImageMenuItem>> items);

    ImageMenuItem* selectedItem() const { return selected_; }

private:
    ImageMenuItem* itemAt(Vec2 world) const;

    TouchListener* listener_ = nullptr;
    ImageMenuItem* selected_ = nullptr;
    int touchId_ = -1;
};

}  // namespace engine
