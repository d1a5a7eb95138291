/*
 * Keeps the settings of one piece of text for a drawer to read back. The colour and alignment
 * setters store their value inline, while setText() and enableOutline() are defined elsewhere. A
 * label has no outline until its outline size is above 0.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/Node.hpp"

namespace engine {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// Text in a TrueType font, anchored at its centre. The core keeps the settings; a
// drawing backend lays the text out.
class TextLabel : public Node {
public:
    TextLabel(std::string text, std::string fontFile, float fontSize, Size dimensions,
              TextHAlign hAlign, TextVAlign vAlign);
    // Only the text, font file and size must be given here. The constructor has no defaults, so a
    // caller using it directly must also name the box and both alignments.
    [[nodiscard]] static std::unique_ptr<TextLabel> create(std::string text, std::string fontFile,
                                                           float fontSize, Size dimensions = {},
                                                           TextHAlign hAlign = TextHAlign::Left,
                                                           TextVAlign vAlign = TextVAlign::Top);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& fontFile() const { return fontFile_; }
    float fontSize() const { return fontSize_; }
    Size dimensions() const { return dimensions_; }  // 0 x 0: no box
    TextHAlign hAlign() const { return hAlign_; }
    TextVAlign vAlign() const { return vAlign_; }
    // Stores the value and does nothing else, as setVAlign() and setColor() do.
    void setHAlign(TextHAlign a) { hAlign_ = a; }
    void setVAlign(TextVAlign a) { vAlign_ = a; }
    Color3B color() const { return color_; }
    void setColor(Color3B color) { color_ = color; }
    void enableOutline(Color4B color, int size);
    bool hasOutline() const { return outlineSize_ > 0; }
    Color4B outlineColor() const { return outlineColor_; }
    int outlineSize() const { return outlineSize_; }

private:
    void relayout();

    std::string text_;
    std::string fontFile_;
    // The font size and both alignments have no initialiser, so any constructor must set them.
    float fontSize_;
    Size dimensions_;
    TextHAlign hAlign_;
    TextVAlign vAlign_;
    Color3B color_{255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 0};
    int outlineSize_ = 0;
};

}  // namespace engine
