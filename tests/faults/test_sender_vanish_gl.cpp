// The tracking application's texture sender vanishing mid-frame: a sender process killed while
// it publishes, and a writer stuck half way through a frame. The receiver says the sender has
// gone, exactly one frame is without input, the test video takes over, the application goes on
// and no half-written frame ever reaches the chain; a sender that comes back is taken again.

#include <csignal>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "AppFixture.h"
#include "ChildProcess.h"
#include "FilterGLSupport.h"
#include "SegmentForge.h"
#include "SpoutLib.h"
#include "TestVideoPattern.h"

namespace {

class SenderVanishes : public apptest::AppTest {
protected:
    bool videoIsInput() { return app->filterChain.rawTexture.getWidth() == testvideo::kWidth; }
    // The one gone line, then the one frame without input.
    void expectReportedOnce(const std::string& out, const std::string& reason = "") {
        const std::string gone = "[SpoutReceiver] '" + quietName + "' is gone: " + reason;
        EXPECT_EQ(out.find(gone), 0u) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
        EXPECT_NE(out.find("\ntex.isAllocated() == false\n"), std::string::npos) << out;
    }

    test::SegmentForge cleanup{quietName}; // what a killed sender leaves behind
};

} // namespace

TEST_F(SenderVanishes, ASenderKilledWhilePublishingIsReportedAndTheVideoTakesOverUntilOneComesBack) {
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    startApp();
    // Large frames as fast as it can: the kill most likely lands while a frame is written.
    auto sender = [&] {
        return std::make_unique<test::ChildProcess>(
            TACTILON_SEND,
            std::vector<std::string>{"--name", quietName, "--fps", "1000", "--size", "1280x960"});
    };
    auto child = sender();
    ASSERT_TRUE(updateUntil([&] { return receiving(); }));
    ASSERT_TRUE(updateUntil([&] { return app->filterChain.rawTexture.getWidth() == 1280; }));
    child->signal(SIGKILL);
    EXPECT_EQ(child->wait(), 128 + SIGKILL);

    std::string out;
    EXPECT_TRUE(updateUntil([&] { return videoIsInput(); }, &out)) << out;
    expectReportedOnce(out);
    EXPECT_FALSE(receiving());
    for (int i = 0; i < 5; ++i)
        update();
    EXPECT_TRUE(videoIsInput()) << "it goes on with the video";

    // A sender under the same name is taken up again: frames flow again.
    cleanup.remove();
    child = sender();
    EXPECT_TRUE(updateUntil([&] { return app->filterChain.rawTexture.getWidth() == 1280; }));
    EXPECT_GL_OK();
}

TEST_F(SenderVanishes, AWriterStuckHalfWayThroughAFrameNeverHandsItOverAndThenCountsAsGone) {
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    startApp();
    test::SegmentForge forge(quietName);
    test::ForgedHeader header;
    // The writer at work, stamping its header now. A receiver takes a sender that has not
    // stamped for 2 s of the system's clock for one that stopped, so until the writer is to
    // count as stuck it publishes before every update, however slowly the updates run.
    auto publish = [&](const std::vector<uint8_t>& pixels) {
        header.publishedNanos = test::nowNanos();
        forge.write(header, pixels);
    };
    const std::vector<uint8_t> wholeFrame(48, 200);
    publish(wholeFrame);
    ASSERT_TRUE(updateUntil([&] {
        publish(wholeFrame); // the same frame again: only fresh
        return receiving();
    }));
    update();
    ASSERT_EQ(app->filterChain.rawTexture.getWidth(), 4);
    const cv::Mat whole = filtertest::readRed(app->filterChain.rawTexture);

    // The writer starts the next frame (the sequence odd) and is still half way through its
    // pixels at each update; then it stops there.
    header.sequence = 3;
    header.frame = 2;
    std::vector<uint8_t> half(48, 200);
    std::fill(half.begin(), half.begin() + 24, 0);
    std::string out = printed([&] {
        for (int i = 0; i < 5; ++i) {
            publish(half);
            update();
        }
    });
    EXPECT_EQ(out, "") << "while the writer may still finish, the last whole frame stands";
    EXPECT_TRUE(receiving());
    EXPECT_EQ(cv::norm(filtertest::readRed(app->filterChain.rawTexture), whole, cv::NORM_INF), 0)
        << "no half-written frame reaches the chain";

    // It never finishes: once it has not published for 2 s it counts as gone.
    EXPECT_TRUE(updateUntil([&] { return videoIsInput(); }, &out));
    expectReportedOnce(out, "the sender stopped publishing");
    EXPECT_GL_OK();
}
