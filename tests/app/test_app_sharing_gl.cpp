// The tracking application sharing textures with other processes: the tools' sender as its
// input (picked up, followed through size changes, its end noticed), its own stage senders
// publishing what the chain shows, stage names never taken as input, and segments that lie or
// vanish under the receiver.
//
// The stage senders publish under the fixed names "RAW", "RESULT", ...: the program's own
// /dev/shm keeps another user's or another suite's files under them away (PrivateShm.h), and
// where it shares the machine's, a CTest resource lock keeps these tests from running beside
// each other.

#include <epoxy/gl.h>

#include <csignal>
#include <set>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "AppFixture.h"
#include "ChildProcess.h"
#include "FilterGLSupport.h"
#include "SceneCheck.h"
#include "SegmentForge.h"
#include "SharedFrameReader.h"
#include "SpoutLib.h"
#include "TestVideoPattern.h"

namespace {

class AppSharing : public apptest::AppTest {
protected:
    std::unique_ptr<test::ChildProcess> startSender(std::vector<std::string> args) {
        args.insert(args.begin(), {"--name", quietName, "--fps", "60"});
        auto child = std::make_unique<test::ChildProcess>(TACTILON_SEND, args);
        EXPECT_TRUE(child->started());
        return child;
    }
    // The discs of the scene in the chain's "RAW" stage.
    std::vector<testvideo::Point> discsInRaw() {
        cv::Mat red = filtertest::readRed(app->filterChain.rawTexture), bytes;
        red.convertTo(bytes, CV_8U, 255);
        return test::findDiscs(bytes);
    }

    test::SegmentForge cleanup{quietName};
};

} // namespace

TEST_F(AppSharing, TheToolsSenderBecomesTheInputAndItsFramesReachTheChain) {
    writeSettings();
    startApp();
    auto child = startSender({"--size", "192x240"});
    std::string out = printed([&] { ASSERT_TRUE(updateUntil([&] { return receiving(); })); });
    EXPECT_NE(out.find("[SpoutLib::Receiver] '" + quietName + "' is created 192x240\n"), std::string::npos)
        << out;

    // The next updates process the sender's frames: the scene's discs, where the scene has them.
    bool seen = updateUntil([&] {
        auto discs = discsInRaw();
        return discs.size() == size_t(testvideo::kDiscs) &&
               test::worstDiscError(discs, test::closestSceneFrame(discs, testvideo::kFrames),
                                    testvideo::kFrames, 0.5, 0.5) < 2.0;
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(app->filterChain.rawTexture.getWidth(), 192);
    EXPECT_EQ(app->receiverName.get(), quietName);
    EXPECT_GL_OK();
}

TEST_F(AppSharing, TheReceiversTextureFollowsTheSendersSizeAndItsEndIsNoticed) {
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    startApp();
    auto child = startSender({"--size", "96x120", "--size", "192x240", "--every", "4"});
    std::set<float> widths;
    EXPECT_TRUE(updateUntil([&] {
        if (receiving())
            widths.insert(app->spoutReceiver->texture.getWidth());
        return widths.size() == 2;
    })) << "sizes seen: "
        << widths.size();
    EXPECT_EQ(widths, (std::set<float>{96, 192}));

    child->signal(SIGTERM);
    EXPECT_EQ(child->wait(), 0);
    std::string out;
    bool videoAgain = false;
    out = printed([&] {
        videoAgain = updateUntil([&] { return app->filterChain.rawTexture.getWidth() == testvideo::kWidth; });
    });
    EXPECT_TRUE(videoAgain) << "the test video takes over";
    EXPECT_EQ(out, "[SpoutReceiver] '" + quietName +
                       "' is gone: the sender's segment was removed\n"
                       "tex.isAllocated() == false\n")
        << "the receiver says so, and exactly one frame is without input";
    EXPECT_GL_OK();
}

TEST_F(AppSharing, TheEnabledStageSendersPublishWhatTheChainShows) {
    writeSettings(apptest::Settings().senders(
        "<RAW>true</RAW><RESULT>true</RESULT><BG>true</BG><FG>true</FG><AMPLIFY>true</AMPLIFY>"));
    startApp();
    app->enableTuio2dBlob = false; // the senders do not depend on it
    cv::Mat surface = apptest::greyImage(32, 24, 30), touched = surface.clone();
    cv::circle(touched, {20, 12}, 5, cv::Scalar::all(220), cv::FILLED);
    ofTexture input = filtertest::makeTexture(surface);
    app->sharedInputTexture = &input;
    std::string out = printed([&] { update(); });
    EXPECT_EQ(out, "[SpoutLib::Sender] 'RAW' is created\n[SpoutLib::Sender] 'RESULT' is created\n"
                   "[SpoutLib::Sender] 'BG' is created\n[SpoutLib::Sender] 'FG' is created\n"
                   "[SpoutLib::Sender] 'AMPLIFY' is created\n")
        << "in key order, at the first send";
    input = filtertest::makeTexture(touched);
    clock.advanceMillis(33);
    EXPECT_EQ(printed([&] { update(); }), "");

    struct Stage {
        const char* name;
        const ofTexture& texture;
    };
    const Filters& chain = app->filterChain;
    for (const Stage& stage :
         {Stage{"RAW", chain.rawTexture}, Stage{"RESULT", chain.resultTexture}, Stage{"BG", chain.bgTexture},
          Stage{"FG", chain.fgTexture}, Stage{"AMPLIFY", chain.amplifyTexture}}) {
        SCOPED_TRACE(stage.name);
        spout::SharedFrameReader reader;
        ASSERT_EQ(reader.open(stage.name), "");
        std::vector<uint8_t> bgra;
        ASSERT_EQ(reader.read(bgra), spout::SharedFrameReader::Result::NewFrame);
        ASSERT_EQ(reader.getWidth(), 32u);
        ASSERT_EQ(reader.getHeight(), 24u);
        EXPECT_EQ(reader.getFormat(), 87u);
        cv::Mat published(24, 32, CV_8UC4, bgra.data()), red, shown;
        cv::extractChannel(published, red, 2); // bytes B, G, R, A
        filtertest::readRed(stage.texture).convertTo(shown, CV_8U, 255);
        EXPECT_EQ(cv::norm(red, shown, cv::NORM_INF), 0) << "the published frame is the stage";
        EXPECT_GT(cv::countNonZero(shown), 0) << "and it shows something";
    }
    EXPECT_FALSE(test::isListed("HIGHPASS")) << "a switch left off publishes nothing";

    app->spoutComponents.at(1)->enable = false;
    EXPECT_FALSE(test::isListed("RESULT")) << "switching off releases the sender";
    EXPECT_TRUE(test::isListed("RAW"));
    EXPECT_GL_OK();
}

TEST_F(AppSharing, AReceiverNamedLikeAStageIsNeverTheInput) {
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    startApp();
    ofTexture image;
    image.allocate(8, 6, GL_RGBA8, false);
    for (const char* stage : ofxCorvixApp::kStageNames) {
        SCOPED_TRACE(stage);
        // Another program's sender under the stage's name: the receiver could read it.
        auto foreign = SpoutLib::Sender::create(stage);
        printed([&] { foreign->send(image, false, 87); });
        app->spoutReceiver.reset();
        app->receiverName = stage;
        for (int call = 0; call < 4; ++call) {
            clock.advanceMillis(1001);
            ofTexture* chosen = nullptr;
            printed([&] {
                foreign->send(image, false, 87);
                chosen = &app->getInputTexture();
            });
            EXPECT_EQ(chosen, &app->videoPlayer.getTexture()) << "call " << call;
        }
        ASSERT_NE(app->spoutReceiver, nullptr);
        EXPECT_EQ(app->spoutReceiver->getName(), stage);
        EXPECT_TRUE(app->spoutReceiver->texture.isAllocated()) << "it connected and is retried, never used";
    }
    EXPECT_GL_OK();
}

TEST_F(AppSharing, SegmentsThatLieOrVanishLeaveTheApplicationRunning) {
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    startApp();
    test::SegmentForge forge(quietName);
    // A header stamped now: the receiver takes one not stamped for 2 s of the system's clock
    // for a sender that stopped, so each is written right before the updates it is for,
    // however slowly they run.
    auto valid = [] {
        test::ForgedHeader header;
        header.publishedNanos = test::nowNanos();
        return header;
    };

    // Headers whose sizes the segment does not hold are never connected to.
    struct Lie {
        const char* what;
        uint32_t width, height;
        uint64_t pixelBytes;
        size_t totalBytes;
    };
    for (const Lie& lie : {Lie{"larger than the segment", 1000, 1000, 4000000, 64 + 48},
                           Lie{"sizes that overflow", 0xFFFFFFFFu, 0xFFFFFFFFu, 48, 64 + 48},
                           Lie{"pixel bytes that disagree", 4, 3, 4096, 64 + 4096}}) {
        SCOPED_TRACE(lie.what);
        for (int frame = 0; frame < 3; ++frame) {
            test::ForgedHeader header = valid();
            header.width = lie.width, header.height = lie.height, header.pixelBytes = lie.pixelBytes;
            forge.write(header, std::vector<uint8_t>(48, 7), lie.totalBytes);
            clock.advanceMillis(1001);
            update();
        }
        EXPECT_FALSE(receiving());
        EXPECT_EQ(app->filterChain.rawTexture.getWidth(), testvideo::kWidth) << "the video stays the input";
    }

    // A segment that shrinks or goes while the receiver reads it.
    struct Vanish {
        const char* what;
        std::function<void()> act;
        const char* reason; // what the receiver says
    };
    for (const Vanish& vanish :
         {Vanish{"cut to 10 bytes", [&] { forge.truncate(10); }, "the segment is shorter than a header"},
          Vanish{"cut to its header", [&] { forge.truncate(64); },
                 "segment of 64 bytes is shorter than its frame"},
          Vanish{"removed", [&] { forge.remove(); }, "the sender's segment was removed"}}) {
        SCOPED_TRACE(vanish.what);
        const std::vector<uint8_t> frame(48, 200);
        forge.write(valid(), frame);
        ASSERT_TRUE(updateUntil([&] {
            forge.write(valid(), frame); // the same frame again: only fresh
            return receiving();
        }));
        update();
        EXPECT_EQ(app->filterChain.rawTexture.getWidth(), 4) << "the forged frame is the input";
        forge.write(valid(), frame); // fresh as it vanishes
        vanish.act();
        std::string out = printed([&] {
            update();
            update();
        });
        EXPECT_EQ(out, "[SpoutReceiver] '" + quietName + "' is gone: " + vanish.reason +
                           "\ntex.isAllocated() == false\n");
        EXPECT_FALSE(receiving());
        EXPECT_EQ(app->filterChain.rawTexture.getWidth(), testvideo::kWidth) << "then the video";
    }
    EXPECT_GL_OK();
}
