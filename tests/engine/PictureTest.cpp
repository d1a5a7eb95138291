/*
 * Checks that a picture takes its size and name from the texture it holds, and that a failed load
 * still yields an object, zero-sized and with one error line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Picture.hpp"

using namespace engine;
using enginetest::EngineTest;

using PictureTest = EngineTest;

TEST_F(PictureTest, PictureSizeFollowsItsPicture) {
    auto p = picture(100, 40);
    EXPECT_EQ(p->contentSize(), (Size{100, 40}));
    std::vector<std::uint8_t> px(30 * 20 * 4, 0);
    p->setTexture(Texture::fromPixels("other", 30, 20, px.data()));
    EXPECT_EQ(p->contentSize(), (Size{30, 20}));
    EXPECT_EQ(p->pictureName(), "other");
}

TEST_F(PictureTest, AMissingPictureLogsOnceAndShowsNothing) {
    enginetest::LogCapture log;
    auto p = Picture::create("no_such_picture.png");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->contentSize(), (Size{0, 0}));
    // ASSERT rather than EXPECT, because the next lines index element 0.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].priority, LogPriority::Error);
    EXPECT_NE(log.lines()[0].text.find("no_such_picture.png"), std::string::npos);
}
