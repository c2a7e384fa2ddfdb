// The tracking application's choice of input: the front end's texture over a sender over
// the test video, the once-a-second retry of a receiver that is not receiving, a failed
// receive, the video path, and receiver names that cannot be used.

#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "FilterGLSupport.h"
#include "SegmentForge.h"
#include "ShmToItself.h"
#include "SpoutLib.h"
#include "TestVideoPattern.h"

namespace {

class InputChoice : public apptest::AppTest {
protected:
    // A live sender of this process under the receiver's name, w x h.
    void publish(int w, int h) {
        if (!sender)
            sender = SpoutLib::Sender::create(quietName);
        ofPixels pixels;
        pixels.allocate(size_t(w), size_t(h), 4);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7);
        frame.allocate(w, h, GL_RGBA8, false);
        frame.loadData(pixels);
        printed([&] { sender->send(frame, false, 87); });
    }
    void startWithVideo() {
        videoFile = makeTestVideo("scene.avi");
        writeSettings(apptest::Settings().video(videoFile));
        startApp();
    }
    bool isVideo(const ofTexture& texture) { return &texture == &app->videoPlayer.getTexture(); }
    bool isReceiver(const ofTexture& texture) {
        return app->spoutReceiver && &texture == &app->spoutReceiver->texture;
    }
    // One input choice at a clock reading, with what it printed.
    ofTexture* choose(uint64_t millis, std::string* output = nullptr) {
        clock.setMillis(millis);
        ofTexture* chosen = nullptr;
        std::string text = printed([&] { chosen = &app->getInputTexture(); });
        if (output)
            *output = text;
        return chosen;
    }

    std::string videoFile;
    std::shared_ptr<SpoutLib::Sender> sender;
    ofTexture frame;
};

} // namespace

TEST_F(InputChoice, TheFrontEndsTextureWinsOverAReceivingSenderAndTheVideo) {
    startWithVideo();
    EXPECT_TRUE(isVideo(*choose(100000))) << "the first call tries the receiver and plays the video";
    EXPECT_TRUE(app->videoPlayer.isLoaded());
    publish(8, 6);
    choose(101500); // the retry connects; the video still shows in this call
    ofTexture* received = choose(101600);
    ASSERT_TRUE(isReceiver(*received));
    EXPECT_EQ(received->getWidth(), 8);

    ofTexture frontEnd = filtertest::makeTexture(apptest::greyImage(12, 10, 90));
    app->sharedInputTexture = &frontEnd;
    EXPECT_EQ(choose(101700), &frontEnd);
    EXPECT_EQ(app->spoutReceiver, nullptr) << "the receiver is given up";
    EXPECT_FALSE(app->videoPlayer.isLoaded()) << "the video is closed";
    EXPECT_EQ(choose(105000), &frontEnd) << "and it stays the input";
    EXPECT_EQ(app->spoutReceiver, nullptr);

    app->receiverName = "was set";
    update();
    EXPECT_EQ(app->receiverName.get(), "") << "without a receiver the name is emptied";
    EXPECT_GL_OK();
}

TEST_F(InputChoice, AReceiverIsTriedOnlyMoreThanASecondAfterItsLastReceive) {
    startWithVideo();
    std::string out;
    choose(100000, &out); // tried: nothing to connect to yet
    EXPECT_EQ(out, "");
    publish(8, 6);
    const std::string connected = "[SpoutLib::Receiver] '" + quietName + "' is created 8x6\n";

    choose(100400, &out);
    EXPECT_EQ(out, "") << "0.4 s after the last attempt: none";
    choose(101000, &out);
    EXPECT_EQ(out, "") << "exactly 1.0 s after: none";
    ofTexture* chosen = choose(101001, &out);
    EXPECT_EQ(out, connected) << "just over a second: one attempt, which connects";
    EXPECT_TRUE(isVideo(*chosen)) << "the connection shows from the next call on";
    EXPECT_TRUE(isReceiver(*choose(101002)));

    // Receiving refreshes the timer at every call.
    publish(8, 6);
    EXPECT_TRUE(isReceiver(*choose(101500)));
    EXPECT_EQ(ofxCorvixApp::lastReceiveRetry, 101.5f);
    EXPECT_GL_OK();
}

TEST_F(InputChoice, AFailedReceiveGivesOneUnallocatedTextureThenTheVideo) {
    startWithVideo();
    publish(8, 6);
    choose(101000); // first call: connects (last attempt at 0 s of the clock)
    ofTexture* received = choose(101010);
    ASSERT_TRUE(isReceiver(*received));
    ASSERT_TRUE(received->isAllocated());

    sender.reset(); // the sender goes away
    ofTexture* failed = choose(101020);
    EXPECT_TRUE(isReceiver(*failed)) << "the receiver's texture, just cleared";
    EXPECT_FALSE(failed->isAllocated());
    ofTexture* next = choose(101030);
    EXPECT_TRUE(isVideo(*next)) << "from the next call on the video is the input";
    EXPECT_TRUE(next->isAllocated());
    EXPECT_EQ(next->getWidth(), testvideo::kWidth);

    publish(10, 4); // back, at another size
    std::string out;
    EXPECT_TRUE(isVideo(*choose(101500))) << "within the second: no attempt";
    EXPECT_TRUE(isVideo(*choose(102100, &out))) << "the reconnecting call still returns the video";
    EXPECT_EQ(out, "[SpoutLib::Receiver] '" + quietName + "' is created 10x4\n");
    ofTexture* again = choose(102110);
    EXPECT_TRUE(isReceiver(*again));
    EXPECT_EQ(again->getWidth(), 10);

    // When the update's own call is the one that fails, the receiver says so and that frame is
    // skipped with the line.
    sender.reset();
    clock.setMillis(102120);
    EXPECT_EQ(printed([&] { update(); }), "[SpoutReceiver] '" + quietName +
                                              "' is gone: the sender's segment was removed\n"
                                              "tex.isAllocated() == false\n");
    EXPECT_TRUE(isVideo(*choose(102130)));
    EXPECT_GL_OK();
}

TEST_F(InputChoice, ChangingTheVideoPathClosesThenLoadsTheNewFile) {
    startWithVideo();
    std::string second = makeTestVideo("second.avi", 12);
    ASSERT_TRUE(choose(100000)->isAllocated());
    EXPECT_EQ(app->videoPlayer.getMoviePath(), videoFile);

    clock.setMillis(100100);
    app->videoPlayer.update();
    app->videoPath = second;
    ofTexture* closing = choose(100200);
    EXPECT_TRUE(isVideo(*closing));
    EXPECT_FALSE(app->videoPlayer.isLoaded()) << "one call stops and closes the player";
    EXPECT_FALSE(closing->isAllocated());

    ofTexture* loaded = choose(100300);
    EXPECT_TRUE(app->videoPlayer.isLoaded()) << "the next one loads the new file";
    EXPECT_EQ(app->videoPlayer.getMoviePath(), second);
    EXPECT_TRUE(app->videoPlayer.isPlaying());
    EXPECT_EQ(app->videoPlayer.getLoopState(), OF_LOOP_NORMAL);
    EXPECT_TRUE(loaded->isAllocated());

    // 12 frames at 30 per second: 1.3 s later it has looped, not stopped.
    choose(101600);
    EXPECT_TRUE(app->videoPlayer.isPlaying());
    EXPECT_LT(app->videoPlayer.getCurrentFrame(), 12);
    EXPECT_GL_OK();
}

TEST_F(InputChoice, AVideoThatCannotBePlayedLeavesNoInputAndIsTriedAgain) {
    data.write("garbage.avi", std::string(4096, 'x'));
    writeSettings(apptest::Settings().video("missing.avi"));
    test::LogCapture log;
    startApp();
    EXPECT_EQ(printed([&] { update(); }), "tex.isAllocated() == false\n");
    EXPECT_FALSE(choose(100010)->isAllocated());

    app->videoPath = "garbage.avi";
    EXPECT_FALSE(choose(100020)->isAllocated());
    EXPECT_FALSE(choose(100030)->isAllocated());
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofVideoPlayer"), 2u) << "each bad file said once";

    // A path that becomes playable is taken at the next call.
    makeTestVideo("missing.avi", 6);
    app->videoPath = "missing.avi";
    EXPECT_TRUE(choose(100040)->isAllocated());
    std::string out = printed([&] { update(); });
    EXPECT_EQ(out, "");
    EXPECT_GL_OK();
}

TEST_F(InputChoice, WithoutInputTheFirstFrameSaysOnceWhichSenderAndWhichFileItWaitsFor) {
    const std::string missing = std::filesystem::weakly_canonical(data.file("missing.avi")).string();
    struct Case {
        std::string name, video; // "name" and "video path"; name "quiet": the fixture's own
        std::string said;
    };
    const Case cases[] = {
        {"quiet", "missing.avi",
         "no input yet: waiting for the texture sender \"" + quietName + "\", or for the video \"" + missing +
             "\" to become playable"},
        {"", "",
         "waiting for the first texture sender of another program, or for a video (\"Tester\" -> "
         "\"video path\" is empty)"},
        {"RESULT", missing,
         "waiting for no texture sender (\"RESULT\" is one of this program's own stages, never its input), "
         "or for the video \"" +
             missing + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSettings(apptest::Settings().video(c.video));
        startApp();
        app->receiverName = c.name == "quiet" ? quietName : c.name;
        test::LogCapture log;
        for (int frame = 0; frame < 3; ++frame) {
            // No receive is tried: an empty name could join another test's sender.
            ofxCorvixApp::lastReceiveRetry = 100.0f;
            EXPECT_EQ(printed([&] { update(); }), "tex.isAllocated() == false\n")
                << "the line of every frame";
        }
        auto notices = log.at(OF_LOG_NOTICE);
        ASSERT_EQ(notices.size(), 1u) << "said once";
        EXPECT_EQ(notices[0].module, "ofxCorvixApp");
        EXPECT_NE(notices[0].message.find(c.said), std::string::npos) << notices[0].message;
        app->exit();
        app.reset();
    }
    EXPECT_GL_OK();
}

// The line names what the application waits for only while it waits: not in the frame whose
// own receive has just connected (its sender is the input from the next call on), but once
// that sender has gone and nothing else is the input.
TEST_F(InputChoice, TheWaitingLineIsSaidOnlyWhileNoSenderIsConnected) {
    writeSettings(apptest::Settings().video("missing.avi"));
    startApp();
    publish(8, 6);
    test::LogCapture log;
    auto waitingLines = [&] { return log.count(OF_LOG_NOTICE, "ofxCorvixApp"); };

    std::string out = printed([&] { update(); });
    EXPECT_EQ(out, "[SpoutLib::Receiver] '" + quietName + "' is created 8x6\ntex.isAllocated() == false\n")
        << "the frame that connects still has the video as its input, which there is none of";
    EXPECT_EQ(waitingLines(), 0u) << "it waits for nothing: the sender is the input from the next call on";
    clock.advanceMillis(10);
    publish(8, 6);
    EXPECT_EQ(printed([&] { update(); }), "");
    EXPECT_TRUE(receiving());
    EXPECT_EQ(waitingLines(), 0u);

    sender.reset(); // the sender goes away, and there is no video
    clock.advanceMillis(10);
    printed([&] { update(); });
    clock.advanceMillis(10);
    printed([&] { update(); });
    ASSERT_EQ(waitingLines(), 1u) << "now it waits: said once";
    EXPECT_NE(log.at(OF_LOG_NOTICE)[0].message.find("no input yet: waiting for the texture sender \"" +
                                                    quietName + "\""),
              std::string::npos)
        << log.at(OF_LOG_NOTICE)[0].message;
    EXPECT_GL_OK();
}

// An empty name is what a second tactilon starts with: beside another one's stage senders it
// connects to the first sender that can be its input, whether that one started before them
// or after the receiver had looked.
TEST_F(InputChoice, AnEmptyNamePassesOverSendersNamedLikeAStageWhicheverStartedFirst) {
    test::ShmToItself shm;
    ASSERT_TRUE(shm.held()) << shm.why();
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    // Senders of other processes, as this process's own are never joined so: every stage name
    // sorts before the plain one.
    const std::string plain = test::uniqueSenderName("late");
    std::vector<std::unique_ptr<test::SegmentForge>> stages;
    for (const char* stage : ofxCorvixApp::kStageNames) {
        ASSERT_LT(std::string(stage), plain);
        stages.push_back(std::make_unique<test::SegmentForge>(stage));
    }
    test::SegmentForge plainSender(plain);
    // Stamped afresh before each look, so that they are live however slowly the test runs.
    auto publishStages = [&] {
        for (auto& stage : stages)
            stage->write(test::ForgedHeader{}, std::vector<uint8_t>(48, 1));
    };
    auto publishPlain = [&] { plainSender.write(test::ForgedHeader{}, std::vector<uint8_t>(48, 2)); };
    const std::string connected = "[SpoutLib::Receiver] '" + plain + "' is created 4x3\n";

    for (bool plainFirst : {true, false}) {
        SCOPED_TRACE(plainFirst ? "the plain sender started first" : "the stages started first");
        startApp();
        app->receiverName = "";
        ofxCorvixApp::lastReceiveRetry = 0;
        uint64_t millis = 100000;
        std::string out;
        if (plainFirst) {
            publishPlain();
        } else {
            publishStages();
            EXPECT_TRUE(isVideo(*choose(millis, &out)));
            EXPECT_EQ(out, "") << "only stages: nothing is connected to";
            EXPECT_EQ(app->spoutReceiver->getName(), "");
            millis += 1001;
            publishPlain();
        }
        publishStages();
        EXPECT_TRUE(isVideo(*choose(millis, &out)));
        EXPECT_EQ(out, connected);
        EXPECT_EQ(app->spoutReceiver->getName(), plain);
        publishPlain();
        EXPECT_TRUE(isReceiver(*choose(millis + 10))) << "the plain sender is the input";
        app->exit();
        app.reset();
        plainSender.remove();
        for (auto& stage : stages)
            stage->remove();
    }
    EXPECT_GL_OK();
}

TEST_F(InputChoice, ControlCharactersInTheSendersNameAndTheVideoPathAreShownEscaped) {
    writeSettings(apptest::Settings());
    startApp();
    app->receiverName = "cam\x1b]0;owned\x07";
    app->videoPath = "clip\x1b[2J.avi";
    const std::string folder = std::filesystem::weakly_canonical(data.path()).string();
    test::LogCapture log;
    ofxCorvixApp::lastReceiveRetry = 100.0f; // no receive is tried
    printed([&] { update(); });
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "ofxCorvixApp",
                             "no input yet: waiting for the texture sender \"cam\\x1B]0;owned\\x07\", or for the "
                             "video \"" + folder + "/clip\\x1B[2J.avi\" to become playable"));
    ASSERT_FALSE(log.entries().empty());
    for (const test::LogEntry& entry : log.entries()) // the video player's line among them
        EXPECT_EQ(std::count_if(entry.message.begin(), entry.message.end(),
                                [](unsigned char c) { return c < 0x20 || c == 0x7f; }),
                  0)
            << entry.message;
    EXPECT_GL_OK();
}

TEST_F(InputChoice, ASenderThatIsGarbageFromTheStartIsToldOnceWithWhyItIsNotTaken) {
    test::SegmentForge forge(quietName); // made here: the name is the fixture set-up's
    test::ForgedHeader garbage;
    garbage.magic = 0x12345678;
    forge.write(garbage, std::vector<uint8_t>(48, 1));
    startWithVideo();
    const std::string notTaken = "[SpoutReceiver] '" + quietName + "' is not taken: ";
    std::string out;
    EXPECT_TRUE(isVideo(*choose(100000, &out)));
    EXPECT_EQ(out, notTaken + "not a shared frame (bad magic number)\n");
    choose(101500, &out);
    EXPECT_EQ(out, "") << "the same reason at the next attempt: said once";
    test::ForgedHeader future;
    future.publishedNanos += 60'000'000'000ull;
    forge.write(future, std::vector<uint8_t>(48, 1));
    choose(103000, &out);
    EXPECT_EQ(out, notTaken + "its time stamp lies in the future\n") << "a new reason is said";
    EXPECT_TRUE(isVideo(*choose(104500, &out)));
    EXPECT_EQ(out, "");
    EXPECT_GL_OK();
}

TEST_F(InputChoice, TheReceiverTakesWhateverNameHoldsAndMirrorsWhatItKeeps) {
    struct Case {
        std::string name;
        std::string kept;
    };
    const std::string longName(300, 'n');
    // The name is mirrored only in a frame with input: the video gives one.
    writeSettings(apptest::Settings().video(makeTestVideo("scene.avi", 6)));
    for (const Case& c : {Case{"", ""}, Case{longName, longName.substr(0, 255)}}) {
        SCOPED_TRACE(c.name.size());
        startApp();
        app->receiverName = c.name;
        // The last attempt was just now: this call makes the receiver but tries nothing, so an
        // empty name cannot pick up another test's sender.
        ofxCorvixApp::lastReceiveRetry = 100.0f;
        choose(100000);
        ASSERT_NE(app->spoutReceiver, nullptr);
        EXPECT_EQ(app->spoutReceiver->getName(), c.kept);
        EXPECT_TRUE(choose(100000)->isAllocated()) << "the video is the input";
        update();
        EXPECT_EQ(app->receiverName.get(), c.kept) << "the name the receiver holds is mirrored";
        app->exit();
        app.reset();
    }
    EXPECT_GL_OK();
}
