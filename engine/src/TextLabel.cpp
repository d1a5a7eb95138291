/*
 * Stores a text with its font, alignment and outline, and sets the content size from the engine's
 * measurement at construction and again whenever the text or outline changes.
 */
#include "engine/TextLabel.hpp"

#include "engine/Engine.hpp"

namespace engine {

TextLabel::TextLabel(std::string text, std::string fontFile, float fontSize, Size dimensions,
                     TextHAlign hAlign, TextVAlign vAlign)
    : text_(std::move(text)),
      fontFile_(std::move(fontFile)),
      fontSize_(fontSize),
      dimensions_(dimensions),
      hAlign_(hAlign),
      vAlign_(vAlign) {
    relayout();
}

std::unique_ptr<TextLabel> TextLabel::create(std::string text, std::string fontFile, float fontSize,
                                             Size dimensions, TextHAlign hAlign,
                                             TextVAlign vAlign) {
    return std::make_unique<TextLabel>(std::move(text), std::move(fontFile), fontSize, dimensions,
                                       hAlign, vAlign);
}

void TextLabel::setText(std::string text) {
    text_ = std::move(text);
    relayout();
}

void TextLabel::enableOutline(Color4B color, int size) {
    outlineColor_ = color;
    outlineSize_ = size;
    relayout();
}

// Hands over the whole label, so the new values must be in the fields before this call; measured
// earlier, the size would belong to the old text.
void TextLabel::relayout() { setContentSize(Engine::current().measureText(*this)); }

}  // namespace engine
