// The video player's texture: made from the decoded frame when asked for, following the
// frames, gone with the video.

#include <epoxy/gl.h>

#include <cstring>

#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"
#include "ofTexture.h"
#include "ofVideoPlayer.h"

namespace {

class VideoTextureTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        ASSERT_TRUE(testvideo::writeVideo(path, 6));
    }

    // Whether the texture holds exactly the player's current frame.
    bool showsTheFrame() {
        ofTexture& texture = player.getTexture();
        ofPixels read;
        if (!texture.isAllocated() || !texture.readToPixels(read))
            return false;
        const ofPixels& frame = player.getPixels();
        return read.getWidth() == frame.getWidth() && read.getHeight() == frame.getHeight() &&
               read.getNumChannels() == 3 && std::memcmp(read.getData(), frame.getData(), frame.size()) == 0;
    }

    test::TempDir dir;
    std::string path = dir.file("scene.avi");
    test::ManualClock clock{0};
    ofVideoPlayer player;
};

} // namespace

TEST_F(VideoTextureTest, HoldsTheCurrentFrameAsRGB) {
    EXPECT_FALSE(player.getTexture().isAllocated()) << "nothing loaded";
    ASSERT_TRUE(player.load(path));
    ofTexture& texture = player.getTexture();
    ASSERT_TRUE(texture.isAllocated());
    EXPECT_EQ(texture.getWidth(), float(testvideo::kWidth));
    EXPECT_EQ(texture.getHeight(), float(testvideo::kHeight));
    EXPECT_EQ(texture.getTextureData().glInternalFormat, GL_RGB8);
    EXPECT_TRUE(showsTheFrame());
    EXPECT_GL_OK();
}

TEST_F(VideoTextureTest, FollowsTheFramesAndGoesWithTheVideo) {
    ASSERT_TRUE(player.load(path));
    player.play();
    ofPixels first;
    player.getTexture().readToPixels(first);
    for (int frame = 1; frame < 4; ++frame) {
        clock.setMillis(uint64_t(frame) * 1000 / 30 + 1);
        player.update();
        ASSERT_EQ(player.getCurrentFrame(), frame);
        EXPECT_TRUE(showsTheFrame()) << frame;
    }
    ofPixels later;
    player.getTexture().readToPixels(later);
    EXPECT_NE(std::memcmp(first.getData(), later.getData(), first.size()), 0) << "the discs moved";

    player.close();
    EXPECT_FALSE(player.getTexture().isAllocated());
    ASSERT_TRUE(player.load(path));
    EXPECT_TRUE(showsTheFrame()) << "a new video, a new texture";
    EXPECT_GL_OK();
}
