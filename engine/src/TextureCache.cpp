/*
 * Loads PNG pictures by name from a root folder and keeps one shared texture for each name that
 * loaded. A load goes from the name check through the file's bytes and its PNG header to a
 * FileTexture, whose pixels are decoded on a thread pool or in place. A failure found on the way
 * is logged and answered with an empty texture that is not kept, so a later load of that name
 * tries the file again.
 */
#include "engine/TextureCache.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

#include "DecodePool.hpp"
#include "FileTexture.hpp"
#include "PngDecode.hpp"
#include "engine/Log.hpp"

namespace engine {

namespace {

// Keeps every load inside the asset root.
bool isPlainName(const std::string& name) {
    const std::filesystem::path path(name);
    if (name.empty() || path.has_root_name() || path.has_root_directory()) return false;
    // One ".." part is enough to refuse a name, even if the path would end up inside: "a/../b.png"
    // is refused, "a/b.png" passes.
    return std::none_of(path.begin(), path.end(), [](const auto& part) { return part == ".."; });
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return ReadResult::Missing;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return ReadResult::Failed;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return ReadResult::Failed;
    bytes.resize(size);
    // A short read counts as a failure. An empty file passes here, as 0 equals 0, and is left to
    // the header check.
    const bool complete = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    return complete ? ReadResult::Ok : ReadResult::Failed;
}

std::shared_ptr<Texture> failedLoad(const std::string& name, const std::string& reason) {
    logError("textures", "cannot load picture \"" + name + "\": " + reason);
    return Texture::makeEmpty(name);
}

}  // namespace

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() = default;

void TextureCache::setAssetRoot(std::filesystem::path root) { root_ = std::move(root); }

std::shared_ptr<Texture> TextureCache::load(const std::string& name) {
    if (const auto it = textures_.find(name); it != textures_.end()) return it->second;
    try {
        if (!isPlainName(name)) return failedLoad(name, "file not found");
        std::vector<std::uint8_t> bytes;
        switch (readWholeFile(root_ / name, bytes)) {
            case ReadResult::Ok:
                break;
            case ReadResult::Missing:
                return failedLoad(name, "file not found");
            case ReadResult::Failed:
                return failedLoad(name, "cannot read file");
        }
        const PngHeader header = readPngHeader(bytes);
        switch (header.check) {
            case PngCheck::Ok:
                break;
            case PngCheck::NotPng:
                return failedLoad(name, "not a PNG");
            case PngCheck::TruncatedOrCorrupt:
                return failedLoad(name, "truncated or corrupt");
            case PngCheck::TooLarge:
                return failedLoad(name, tooLargeReason(static_cast<std::uint32_t>(header.width),
                                                       static_cast<std::uint32_t>(header.height)));
        }

        // The size comes from the header alone, so it is known before any pixel is decoded. The
        // texture takes over the file's bytes.
        auto texture = std::make_shared<FileTexture>(name, header.width, header.height,
                                                     std::move(bytes), decoder_);
        // The pool is asked for only with background_ set, so no threads start otherwise. Without
        // a pool the picture is decoded before load returns.
        if (DecodePool* pool = background_ ? decodePool() : nullptr) {
            pool->post(texture);
        } else {
            texture->decode();
        }
        textures_.emplace(name, texture);
        return texture;
    } catch (const std::exception& exception) {
        // Out of memory: this picture fails, the game goes on.
        return failedLoad(name, exception.what());
    }
}

DecodePool* TextureCache::decodePool() {
    // Built on first use. If the threads cannot be started, pool_ stays null, the caller does the
    // work itself, and the next call tries again.
    if (!pool_) {
        try {
            pool_ = std::make_unique<DecodePool>(DecodePool::defaultThreadCount());
        } catch (const std::system_error& error) {
            logWarning("textures",
                       std::string("no decode threads, decoding in place: ") + error.what());
        }
    }
    return pool_.get();
}

void TextureCache::runInBackground(std::function<void()> job, std::uint64_t pixels) {
    if (DecodePool* pool = background_ ? decodePool() : nullptr) {
        pool->post(std::move(job), pixels);
    } else {
        // Without a pool the job has already run when this method returns.
        job();
    }
}

// Gives up only the cache's own references: a texture still held elsewhere lives on, and the next
// load of its name reads the file again.
void TextureCache::clear() { textures_.clear(); }

bool TextureCache::contains(const std::string& name) const { return textures_.count(name) != 0; }

std::vector<std::string> TextureCache::names() const {
    std::vector<std::string> result;
    result.reserve(textures_.size());
    for (const auto& entry : textures_) result.push_back(entry.first);
    // Sorted, so the result does not depend on the order the container keeps.
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace engine
