#pragma once

#include <memory>
#include <string>

#include "engine/Node.hpp"
#include "engine/Texture.hpp"

namespace engine {

// A node that shows one picture, anchored at its centre. Its content size is the
// picture's pixel size and follows a replaced picture; a missing file shows nothing.
class Picture : public Node {
public:
    explicit Picture(std::shared_ptr<Texture> texture);
    [[nodiscard]] static std::unique_ptr<Picture> create(const std::string& file);

    void setPicture(const std::string& file);
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    const std::string& pictureName() const { return texture_->name(); }

private:
    std::shared_ptr<Texture> texture_;
};

}  // namespace engine
