/*
 * Turns label text into sizes and ARGB surfaces. measure() and render() both take a font from the
 * cache in font() and pass it to layout(), which splits, wraps and measures the lines, so the size
 * reported is the size drawn. render() then composites each line, outline first, onto a
 * transparent canvas with blendStraight(). renderLine() skips layout and uses the same font cache.
 * That cache has no lock and render() changes the outline setting of a cached font for a while, so
 * calls must not overlap between threads.
 */
#include "sdl/TextRenderer.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/Log.hpp"

namespace host {

namespace {

// Keeps empty lines, since they take up height: "a\n" gives "a" and "", and empty text gives one
// empty line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Empty text and a failed measurement both count as width 0.
int textWidth(TTF_Font* font, const std::string& text) {
    int width = 0;
    int height = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

// Greedy word wrap to maxWidth; a word longer than the line stays whole.
void wrapLine(TTF_Font* font, const std::string& line, int maxWidth,
              std::vector<std::string>& out) {
    // A width of zero or less turns wrapping off; layout() passes 0 for a label without a box.
    if (maxWidth <= 0 || textWidth(font, line) <= maxWidth) {
        out.push_back(line);
        return;
    }
    std::string current;
    std::size_t pos = 0;
    // The bound includes line.size() so that a trailing space still yields its last, empty word;
    // after the final word pos is size + 1 and the loop ends.
    while (pos <= line.size()) {
        std::size_t space = line.find(' ', pos);
        if (space == std::string::npos) space = line.size();
        const std::string word = line.substr(pos, space - pos);
        const std::string candidate = current.empty() ? word : current + " " + word;
        // The whole candidate is measured, not the sum of its words, so spaces and kerning count.
        // An empty current line takes the word whatever its width, which keeps an overlong word
        // from producing an empty line before it.
        if (!current.empty() && textWidth(font, candidate) > maxWidth) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        pos = space + 1;
    }
    out.push_back(current);
}

// Source over destination, both straight alpha: the composite stays straight, so the label
// blends like any picture when drawn.
void blendStraight(SDL_Surface* dst, SDL_Surface* src, int atX, int atY) {
    for (int y = 0; y < src->h; ++y) {
        const int dy = atY + y;
        // Rows and columns outside the canvas are skipped, because text larger than its box can
        // start at a negative position.
        if (dy < 0 || dy >= dst->h) continue;
        const auto* s = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                                        y * src->pitch);
        auto* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + dy * dst->pitch);
        for (int x = 0; x < src->w; ++x) {
            const int dx = atX + x;
            if (dx < 0 || dx >= dst->w) continue;
            const Uint32 sp = s[x];
            const Uint32 sa = sp >> 24;
            if (sa == 0) continue;
            const Uint32 dp = d[dx];
            const Uint32 da = dp >> 24;
            // An opaque source hides what is below and a transparent destination adds nothing, so
            // the pixel is copied. This also keeps outA above zero for the division below.
            if (sa == 255 || da == 0) {
                d[dx] = sp;
                continue;
            }
            // In 0..255*255 units: out = s*sa + d*da*(1-sa).
            const Uint32 dw = da * (255 - sa);
            const Uint32 outA = sa * 255 + dw;
            Uint32 out = (outA / 255) << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const Uint32 sc = (sp >> shift) & 0xff;
                const Uint32 dc = (dp >> shift) & 0xff;
                // Each colour is weighted by its share of the alpha, then divided by the total.
                // White at alpha 128 over opaque black: dw = 255 * 127 = 32385, outA = 65025, so
                // alpha is 255 and each channel 255 * 128 * 255 / 65025 = 128. The sums fit in 32
                // bits.
                const Uint32 c = (sc * sa * 255 + dc * dw) / outA;
                out |= std::min<Uint32>(c, 255) << shift;
            }
            d[dx] = out;
        }
    }
}

}  // namespace

// Candidates are tried in order, the bold face first; the error_code overload makes an unreadable
// path count as absent instead of throwing.
std::filesystem::path fallbackFontFile() {
    static const char* const Candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };
    for (const char* candidate : Candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

TextRenderer::TextRenderer(std::filesystem::path assetRoot) : assetRoot_(std::move(assetRoot)) {
    ready_ = TTF_Init() == 0;
    if (!ready_) engine::logError("text", std::string("cannot start SDL_ttf: ") + TTF_GetError());
}

// Fonts have to be closed before TTF_Quit(), which is called only to match a successful
// TTF_Init().
TextRenderer::~TextRenderer() {
    for (auto& [key, font] : fonts_) {
        if (font != nullptr) TTF_CloseFont(font);
    }
    if (ready_) TTF_Quit();
}

// The returned font belongs to the cache and stays open until the destructor; callers must not
// close it.
TTF_Font* TextRenderer::font(const std::string& file, int pixelSize) {
    if (!ready_) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const auto key = std::make_pair(file, pixelSize);
    if (const auto it = fonts_.find(key); it != fonts_.end()) return it->second;

    const std::filesystem::path path =
        std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : assetRoot_ / file;
    // At 72 dpi a point is a pixel, so the label's font size is its pixel size.
    TTF_Font* opened = TTF_OpenFont(path.c_str(), pixelSize);
    if (opened == nullptr) {
        const std::filesystem::path fallback = fallbackFontFile();
        // Warnings are keyed by file alone, so a missing font used at five sizes is reported once.
        if (warned_.insert(file).second) {
            engine::logWarning(
                "text",
                "cannot open font \"" + path.string() + "\": " + TTF_GetError() +
                    (fallback.empty() ? "; text is not drawn" : "; using " + fallback.string()));
        }
        if (!fallback.empty()) opened = TTF_OpenFont(fallback.c_str(), pixelSize);
    }
    // A null result is stored too, so a font that failed to open is not tried again at that size.
    fonts_.emplace(key, opened);
    return opened;
}

TextRenderer::Layout TextRenderer::layout(TTF_Font* f, const engine::TextLabel& label) {
    Layout result;
    const engine::Size box = label.dimensions();
    const bool hasBox = box.width > 0 && box.height > 0;
    const int outline = std::max(0, label.outlineSize());
    for (const std::string& line : splitLines(label.text())) {
        // The outline takes room on both sides: a box 200 wide with an outline of 2 wraps at 196.
        wrapLine(f, line, hasBox ? static_cast<int>(box.width) - 2 * outline : 0, result.lines);
    }
    result.lineSkip = TTF_FontLineSkip(f);
    for (const std::string& line : result.lines) {
        result.widths.push_back(textWidth(f, line));
        result.blockWidth = std::max(result.blockWidth, result.widths.back());
    }
    result.blockHeight = result.lineSkip * static_cast<int>(result.lines.size());
    if (hasBox) {
        result.width = static_cast<int>(std::lround(box.width));
        result.height = static_cast<int>(std::lround(box.height));
    } else {
        result.width = result.blockWidth + 2 * outline;
        result.height = result.blockHeight + 2 * outline;
    }
    return result;
}

engine::Size TextRenderer::measure(const engine::TextLabel& label) {
    TTF_Font* f = font(label.fontFile(), static_cast<int>(std::lround(label.fontSize())));
    if (f == nullptr) {
        const engine::Size box = label.dimensions();
        if (box.width > 0 && box.height > 0) return box;
        // A rough guess without a font, counting UTF-8 bytes: 10 bytes at size 20 give 120 x 24.
        return {0.6f * label.fontSize() * static_cast<float>(label.text().size()),
                1.2f * label.fontSize()};
    }
    const Layout l = layout(f, label);
    return {static_cast<float>(l.width), static_cast<float>(l.height)};
}

SDL_Surface* TextRenderer::render(const engine::TextLabel& label) {
    if (label.text().empty()) return nullptr;
    TTF_Font* f = font(label.fontFile(), static_cast<int>(std::lround(label.fontSize())));
    if (f == nullptr) return nullptr;
    const Layout l = layout(f, label);
    if (l.width <= 0 || l.height <= 0) return nullptr;
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormat(0, l.width, l.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (canvas == nullptr) return nullptr;
    SDL_FillRect(canvas, nullptr, 0);

    const int outline = std::max(0, label.outlineSize());
    const engine::Color3B c = label.color();
    const engine::Color4B oc = label.outlineColor();
    int top = outline;
    switch (label.vAlign()) {
        case engine::TextVAlign::Top:
            break;
        case engine::TextVAlign::Center:
            // A block taller than its box gets a negative top and is cut evenly at both ends: 60
            // in a box of 40 starts at -10.
            top = (l.height - l.blockHeight) / 2;
            break;
        case engine::TextVAlign::Bottom:
            top = l.height - outline - l.blockHeight;
            break;
    }
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        if (l.lines[i].empty()) continue;
        int left = outline;
        switch (label.hAlign()) {
            case engine::TextHAlign::Left:
                break;
            case engine::TextHAlign::Center:
                left = (l.width - l.widths[i]) / 2;
                break;
            case engine::TextHAlign::Right:
                left = l.width - outline - l.widths[i];
                break;
        }
        const int y = top + static_cast<int>(i) * l.lineSkip;
        if (outline > 0) {
            TTF_SetFontOutline(f, outline);
            SDL_Surface* ring =
                TTF_RenderUTF8_Blended(f, l.lines[i].c_str(), SDL_Color{oc.r, oc.g, oc.b, oc.a});
            // The font is shared through the cache, so the outline goes back to 0 before the fill
            // is drawn and before anyone measures with it again.
            TTF_SetFontOutline(f, 0);
            if (ring != nullptr) {
                SDL_Surface* argb = SDL_ConvertSurfaceFormat(ring, SDL_PIXELFORMAT_ARGB8888, 0);
                // The ring's surface is larger by the outline on each side; shifting it back by
                // that much centres it behind the glyphs.
                if (argb != nullptr) blendStraight(canvas, argb, left - outline, y - outline);
                SDL_FreeSurface(argb);
                SDL_FreeSurface(ring);
            }
        }
        SDL_Surface* glyphs =
            TTF_RenderUTF8_Blended(f, l.lines[i].c_str(), SDL_Color{c.r, c.g, c.b, 255});
        if (glyphs != nullptr) {
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            if (argb != nullptr) blendStraight(canvas, argb, left, y);
            SDL_FreeSurface(argb);
            SDL_FreeSurface(glyphs);
        }
    }
    return canvas;
}

SDL_Surface* TextRenderer::renderLine(const std::string& text, int pixelSize, SDL_Color color) {
    const std::filesystem::path fallback = fallbackFontFile();
    // The fallback path is absolute and used as it is; the bare name is looked up under the asset
    // root.
    TTF_Font* f =
        font(fallback.empty() ? std::string("Arial Bold.ttf") : fallback.string(), pixelSize);
    if (f == nullptr || text.empty()) return nullptr;
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, text.c_str(), color);
    if (glyphs == nullptr) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    return argb;
}

}  // namespace host
