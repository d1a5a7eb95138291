/*
 * Keeps a picture's content size equal to its texture's, whether the texture is handed in or
 * loaded through the current engine's cache. A null texture is replaced by an empty one, so that
 * the size can be read either way.
 */
#include "engine/Picture.hpp"

#include "engine/Engine.hpp"

namespace engine {

Picture::Picture(std::shared_ptr<Texture> texture) : texture_(std::move(texture)) {
    if (!texture_) texture_ = Texture::makeEmpty("");
    setContentSize({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

std::unique_ptr<Picture> Picture::create(const std::string& file) {
    return std::make_unique<Picture>(Engine::current().textureCache().load(file));
}

void Picture::setPicture(const std::string& file) {
    setTexture(Engine::current().textureCache().load(file));
}

void Picture::setTexture(std::shared_ptr<Texture> texture) {
    texture_ = texture ? std::move(texture) : Texture::makeEmpty("");
    setContentSize({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
}

}  // namespace engine
