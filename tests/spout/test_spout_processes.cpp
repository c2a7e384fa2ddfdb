// A receiver in this process and the frame sender tool in another: picking it up, following
// its size changes, noticing when it ends, is stopped or dies.

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstring>
#include <set>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "ChildProcess.h"
#include "GLTestContext.h"
#include "GLTextures.h"
#include "SceneCheck.h"
#include "SegmentForge.h"
#include "SharedFrameReader.h"
#include "SpoutReceiver.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
// Generous: only a broken implementation ever reaches it, a loaded machine must not.
constexpr auto kPatience = std::chrono::seconds(20);

class SenderProcessTest : public test::GLTest {
protected:
    std::unique_ptr<test::ChildProcess> startSender(std::vector<std::string> args) {
        args.insert(args.begin(), {"--name", name});
        auto child = std::make_unique<test::ChildProcess>(TACTILON_SEND, args);
        EXPECT_TRUE(child->started());
        return child;
    }
    // Keeps asking until the receiver connects (the child needs a moment to start); false
    // when patience runs out, or at once when the given sender has ended.
    bool connectWithin(SpoutReceiver& receiver, test::ChildProcess* sender = nullptr) {
        for (auto until = Clock::now() + kPatience; Clock::now() < until;) {
            std::strncpy(buffer, name.c_str(), sizeof buffer - 1);
            if (receiver.CreateReceiver(buffer, w, h))
                return true;
            if (sender && sender->hasEnded())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // A sender that ends by itself after its last frame, connected to before it does: one
    // that a loaded machine let finish before the receiver got to it is followed by one that
    // sends four times as many frames.
    std::unique_ptr<test::ChildProcess> connectToFiniteSender(SpoutReceiver& receiver) {
        for (long frames = 150; frames <= 150 * 64; frames *= 4) {
            auto child = startSender({"--fps", "30", "--frames", std::to_string(frames)});
            if (connectWithin(receiver, child.get()))
                return child;
            if (!child->hasEnded() || child->wait() != 0)
                return nullptr;
        }
        return nullptr;
    }
    // The scene's discs in a received texture.
    static std::vector<testvideo::Point> discsIn(const test::Texture& texture, unsigned width, unsigned height) {
        auto rgba = texture.rgba();
        cv::Mat image(int(height), int(width), CV_8UC4, rgba.data()), red;
        cv::extractChannel(image, red, 0);
        return test::findDiscs(red);
    }

    std::string name = test::uniqueSenderName("tool");
    test::SegmentForge cleanup{name}; // removes whatever a child leaves behind
    char buffer[256] = {};
    unsigned int w = 0, h = 0;
};

} // namespace

TEST_F(SenderProcessTest, TheToolsSceneIsPickedUpFrameByFrame) {
    auto child = startSender({"--fps", "60"});
    SpoutReceiver receiver;
    ASSERT_TRUE(connectWithin(receiver));
    EXPECT_EQ(w, unsigned(testvideo::kWidth));
    EXPECT_EQ(h, unsigned(testvideo::kHeight));
    test::Texture texture{GLsizei(w), GLsizei(h)};

    std::set<int> scenes;
    for (auto until = Clock::now() + kPatience; scenes.size() < 3 && Clock::now() < until;) {
        ASSERT_TRUE(receiver.ReceiveTexture(buffer, w, h, texture.id, GL_TEXTURE_2D, false, 0));
        auto discs = discsIn(texture, w, h);
        if (discs.size() != size_t(testvideo::kDiscs))
            continue; // nothing published yet
        int frame = test::closestSceneFrame(discs);
        EXPECT_LT(test::worstDiscError(discs, frame), 0.5) << "the frame is the scene, whole";
        scenes.insert(frame);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GE(scenes.size(), 3u) << "the scene moves";
    EXPECT_GL_OK();
}

TEST_F(SenderProcessTest, VideosAndImageFoldersAreSentInTurn) {
    test::TempDir dir;
    ASSERT_TRUE(testvideo::writeVideo(dir.file("scene.avi"), 12));
    std::filesystem::create_directories(dir.file("images"));
    ASSERT_TRUE(cv::imwrite(dir.file("images/a.png"), testvideo::drawFrame(0)));
    ASSERT_TRUE(cv::imwrite(dir.file("images/b.png"), testvideo::drawFrame(45)));
    dir.write("images/notes.txt", "not an image");
    struct Source {
        std::string path;
        int frames;           // the scene's length in the source
        std::set<int> wanted; // scene frames to be seen
        double tolerance;     // Motion-JPEG moves a disc's centroid a little
    };
    const Source sources[] = {{dir.file("scene.avi"), 12, {0, 3, 6, 9}, 1.0}, {dir.file("images"), 90, {0, 45}, 0.25}};
    for (const Source& source : sources) {
        name = test::uniqueSenderName("source");
        test::SegmentForge sourceCleanup(name);
        auto child = startSender({"--fps", "60", source.path});
        SpoutReceiver receiver;
        ASSERT_TRUE(connectWithin(receiver)) << source.path;
        test::Texture texture{GLsizei(w), GLsizei(h)};
        std::set<int> seen;
        for (auto until = Clock::now() + kPatience; Clock::now() < until;) {
            ASSERT_TRUE(receiver.ReceiveTexture(buffer, w, h, texture.id, GL_TEXTURE_2D, false, 0));
            auto discs = discsIn(texture, w, h);
            if (discs.size() != size_t(testvideo::kDiscs))
                continue;
            int frame = test::closestSceneFrame(discs, source.frames);
            EXPECT_LT(test::worstDiscError(discs, frame, source.frames), source.tolerance) << source.path;
            seen.insert(frame);
            if (std::includes(seen.begin(), seen.end(), source.wanted.begin(), source.wanted.end()))
                break;
        }
        EXPECT_TRUE(std::includes(seen.begin(), seen.end(), source.wanted.begin(), source.wanted.end()))
            << source.path;
    }
    EXPECT_GL_OK();
}

TEST_F(SenderProcessTest, SizeChangesReallocateTheTexture) {
    auto child = startSender({"--fps", "60", "--size", "192x240", "--size", "384x480", "--every", "6"});
    SpoutReceiver receiver;
    ASSERT_TRUE(connectWithin(receiver));
    auto texture = std::make_unique<test::Texture>(GLsizei(w), GLsizei(h));
    unsigned textureW = w, textureH = h;
    std::set<std::pair<unsigned, unsigned>> checkedSizes;
    for (auto until = Clock::now() + kPatience; checkedSizes.size() < 2 && Clock::now() < until;) {
        if (!receiver.ReceiveTexture(buffer, w, h, texture->id, GL_TEXTURE_2D, false, 0)) {
            // Caught between the old segment's removal and the new one: join again.
            ASSERT_TRUE(connectWithin(receiver));
        }
        if (w != textureW || h != textureH) {
            texture = std::make_unique<test::Texture>(GLsizei(w), GLsizei(h));
            textureW = w, textureH = h;
            continue;
        }
        auto discs = discsIn(*texture, w, h);
        if (discs.size() == size_t(testvideo::kDiscs)) {
            double scale = double(w) / testvideo::kWidth;
            int best = -1;
            double error = 1e9;
            for (int frame = 0; frame < testvideo::kFrames; ++frame) {
                double e = test::worstDiscError(discs, frame, testvideo::kFrames, scale, scale);
                if (e < error)
                    error = e, best = frame;
            }
            EXPECT_LT(error, 1.0) << w << "x" << h << " frame " << best;
            checkedSizes.insert({w, h});
        }
    }
    EXPECT_EQ(checkedSizes, (std::set<std::pair<unsigned, unsigned>>{{192, 240}, {384, 480}}));
    EXPECT_GL_OK();
}

TEST_F(SenderProcessTest, TheEndOfTheSenderIsNoticedAndItsNameFreed) {
    struct Ending {
        const char* what;
        std::vector<std::string> args;
        int signal; // 0: the sender ends by itself
        int exitCode;
    };
    const Ending endings[] = {
        {"last frame sent", {}, 0, 0}, // see connectToFiniteSender
        {"interrupted", {"--fps", "60"}, SIGINT, 0},
        {"terminated", {"--fps", "60"}, SIGTERM, 0},
        {"killed: left behind, goes stale", {"--fps", "60"}, SIGKILL, 128 + SIGKILL},
    };
    for (const Ending& ending : endings) {
        name = test::uniqueSenderName("end");
        test::SegmentForge cleanup(name); // removes what a killed sender leaves
        SpoutReceiver receiver;
        std::unique_ptr<test::ChildProcess> child;
        if (ending.signal) {
            child = startSender(ending.args);
            ASSERT_TRUE(connectWithin(receiver)) << ending.what;
        } else {
            child = connectToFiniteSender(receiver);
            ASSERT_TRUE(child) << ending.what;
        }
        test::Texture texture{GLsizei(w), GLsizei(h)};
        if (ending.signal)
            child->signal(ending.signal);
        // Noticed within the patience after the end; one that ends by itself sends its frames
        // first, however long they take.
        bool noticed = false;
        for (auto until = Clock::now() + kPatience; !noticed && Clock::now() < until;) {
            noticed = !receiver.ReceiveTexture(buffer, w, h, texture.id, GL_TEXTURE_2D, false, 0);
            if (!ending.signal && !child->hasEnded())
                until = Clock::now() + kPatience;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(noticed) << ending.what;
        EXPECT_EQ(child->wait(), ending.exitCode) << ending.what;
        EXPECT_FALSE(receiver.IsConnected());
        EXPECT_FALSE(test::isListed(name)) << ending.what;
    }
    EXPECT_GL_OK();
}

TEST_F(SenderProcessTest, ASecondSenderUnderALiveNameIsTurnedAway) {
    auto first = startSender({"--fps", "60"});
    SpoutReceiver receiver;
    ASSERT_TRUE(connectWithin(receiver));
    auto second = startSender({"--fps", "60"});
    EXPECT_EQ(second->wait(), 1);
    std::vector<uint8_t> pixels;
    spout::SharedFrameReader reader;
    EXPECT_EQ(reader.open(name), "") << "the first one still publishes";
}

TEST_F(SenderProcessTest, BadArgumentsAndSourcesAreRefused) {
    const std::vector<std::vector<std::string>> bad = {
        {"--fps", "0"}, {"--size", "0x5"}, {"--size", "99999x5"}, {"/no/such/video.avi"}, {"--unknown"}};
    for (auto& args : bad) {
        std::vector<std::string> all = args;
        auto child = std::make_unique<test::ChildProcess>(TACTILON_SEND, all);
        int code = child->wait();
        EXPECT_TRUE(code == 1 || code == 2) << args[0] << " -> " << code;
    }
}

// The name, the arguments and the source come from outside the tool: a control byte in any of
// them reaches the console escaped, never as it is.
TEST_F(SenderProcessTest, TheNameAndArgumentsItPrintsAreEscaped) {
    const std::string hostile = "\x1b]0;owned\x07\n";
    const std::string shown = "\\x1B]0;owned\\x07\\x0A";
    const std::string unpublishable(100, '\x01'); // too long for the system once escaped
    std::string unpublishableShown;
    for (size_t i = 0; i < unpublishable.size(); ++i)
        unpublishableShown += "\\x01";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said; // part of what it prints on standard output or error
    };
    const Case cases[] = {
        {{"--name", name + hostile, "--frames", "1"}, 0, "tactilon-send: publishing '" + name + shown + "' "},
        {{"--name", unpublishable},
         1,
         "tactilon-send: cannot publish '" + unpublishableShown +
             "': the sender name is empty or too long\n"},
        {{"--size", hostile}, 2, "--size \"" + shown + "\" is not WIDTHxHEIGHT"},
        {{"/no/such" + hostile + ".avi"}, 1, "tactilon-send: no file \"/no/such" + shown + ".avi\"\n"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        test::ChildOptions options;
        options.output = options.errors = dir.file("printed.txt");
        test::ChildProcess child(TACTILON_SEND, c.args, options);
        ASSERT_TRUE(child.started()) << child.error();
        EXPECT_EQ(child.wait(), c.status);
        const std::string printed = dir.read("printed.txt");
        EXPECT_NE(printed.find(c.said), std::string::npos) << printed;
        EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                                [](unsigned char b) { return (b < 0x20 && b != '\n') || b == 0x7f; }),
                  0)
            << printed;
    }
}
