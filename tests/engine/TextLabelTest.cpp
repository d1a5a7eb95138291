/*
 * Checks that a text label reports back the settings it was given and that later setters override
 * what create() received.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "engine/TextLabel.hpp"

using namespace engine;
using enginetest::EngineTest;

using TextLabelTest = EngineTest;

TEST_F(TextLabelTest, KeepsItsSettings) {
    auto label = TextLabel::create("Complete..!", "Arial Bold.ttf", 70, {0, 0}, TextHAlign::Left,
                                   TextVAlign::Top);
    label->setColor({255, 255, 255});
    // Replaces the Left passed to create(), so the check below shows that the setter took effect.
    label->setHAlign(TextHAlign::Center);
    label->enableOutline({255, 255, 255, 255}, 1);
    EXPECT_EQ(label->text(), "Complete..!");
    EXPECT_EQ(label->fontFile(), "Arial Bold.ttf");
    EXPECT_EQ(label->fontSize(), 70);
    EXPECT_EQ(label->dimensions(), (Size{0, 0}));
    EXPECT_EQ(label->hAlign(), TextHAlign::Center);
    EXPECT_EQ(label->vAlign(), TextVAlign::Top);
    EXPECT_EQ(label->color(), (Color3B{255, 255, 255}));
    EXPECT_TRUE(label->hasOutline());
    EXPECT_EQ(label->outlineSize(), 1);
    // The dimensions are 0 x 0, so this width cannot be the box passed in.
    EXPECT_GT(label->contentSize().width, 0);
}
