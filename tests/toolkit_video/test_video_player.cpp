// The toolkit's video player: loading, playing against the elapsed-time clock at the video's
// own rate, looping, stopping and closing, and files it cannot play or may not trust.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include "SceneCheck.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"
#include "ofFileUtils.h"
#include "ofVideoPlayer.h"

namespace {

constexpr int kFrames = 12;

// The scene's discs found in the player's current RGB frame.
std::vector<testvideo::Point> discsOf(const ofVideoPlayer& player) {
    const ofPixels& p = player.getPixels();
    cv::Mat rgb(int(p.getHeight()), int(p.getWidth()), CV_8UC3, const_cast<unsigned char*>(p.getData()));
    cv::Mat red;
    cv::extractChannel(rgb, red, 0);
    return test::findDiscs(red);
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testvideo::writeVideo(path, kFrames)); }

    test::TempDir dir;
    std::string path = dir.file("scene.avi");
    test::ManualClock clock{1000};
    ofVideoPlayer player;
};

} // namespace

TEST_F(VideoPlayerTest, LoadShowsTheFirstFrameAndKeepsThePathAsGiven) {
    test::LogCapture log;
    ASSERT_TRUE(player.load(path));
    EXPECT_TRUE(player.isLoaded());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getMoviePath(), path);
    EXPECT_EQ(player.getWidth(), float(testvideo::kWidth));
    EXPECT_EQ(player.getHeight(), float(testvideo::kHeight));
    EXPECT_EQ(player.getPixels().getNumChannels(), 3u);
    EXPECT_EQ(player.getCurrentFrame(), 0);
    EXPECT_EQ(player.getTotalNumFrames(), kFrames);
    EXPECT_LT(test::worstDiscError(discsOf(player), 0, kFrames), 1.0);
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());
}

TEST_F(VideoPlayerTest, RelativePathsAreFoundInTheDataFolder) {
    std::string previous = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    bool loaded = player.load("scene.avi");
    ofSetDataPathRoot(previous);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(player.getMoviePath(), "scene.avi");
}

TEST_F(VideoPlayerTest, PlaysAtTheVideosFrameRateAgainstTheClockAndLoops) {
    ASSERT_TRUE(player.load(path));
    player.setLoopState(OF_LOOP_NORMAL);
    player.play();
    // Milliseconds since play -> the frame 30 fps reaches, wrapped at 12 frames.
    const std::pair<int, int> steps[] = {{0, 0},    {20, 0},   {34, 1},   {100, 3}, {101, 3},
                                         {367, 11}, {400, 0},  {500, 3},  {1000, 6}, {5034, 7}};
    int shown = 0;
    for (auto [millis, frame] : steps) {
        clock.setMillis(1000 + uint64_t(millis));
        player.update();
        EXPECT_EQ(player.getCurrentFrame(), frame) << millis << " ms";
        EXPECT_EQ(player.isFrameNew(), frame != shown) << millis << " ms";
        EXPECT_LT(test::worstDiscError(discsOf(player), frame, kFrames), 1.0) << millis << " ms";
        shown = frame;
    }
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, StopHoldsTheFrameAndPlayResumesFromIt) {
    ASSERT_TRUE(player.load(path));
    player.play();
    clock.advanceMillis(167); // frame 5
    player.update();
    ASSERT_EQ(player.getCurrentFrame(), 5);
    player.stop();
    clock.advanceMillis(2000);
    player.update();
    EXPECT_EQ(player.getCurrentFrame(), 5);
    EXPECT_FALSE(player.isFrameNew());
    player.play();
    clock.advanceMillis(67);
    player.update();
    EXPECT_EQ(player.getCurrentFrame(), 7);
}

TEST_F(VideoPlayerTest, WithoutLoopingItStopsOnTheLastFrame) {
    ASSERT_TRUE(player.load(path));
    player.setLoopState(OF_LOOP_NONE);
    player.play();
    clock.advanceMillis(2000);
    player.update();
    EXPECT_EQ(player.getCurrentFrame(), kFrames - 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_LT(test::worstDiscError(discsOf(player), kFrames - 1, kFrames), 1.0);
}

TEST_F(VideoPlayerTest, CloseUnloadsEverything) {
    ASSERT_TRUE(player.load(path));
    player.play();
    player.close();
    EXPECT_FALSE(player.isLoaded());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.getMoviePath(), "");
    EXPECT_FALSE(player.getPixels().isAllocated());
    EXPECT_EQ(player.getCurrentFrame(), -1);
    clock.advanceMillis(500);
    player.update();
    EXPECT_FALSE(player.isFrameNew());
    player.play();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, AFileCutShortLoopsOverTheFramesItHas) {
    auto bytes = std::filesystem::file_size(path);
    std::filesystem::resize_file(path, bytes / 2);
    test::LogCapture log;
    ASSERT_TRUE(player.load(path));
    player.play();
    int highest = 0;
    for (int step = 1; step <= 40; ++step) {
        clock.advanceMillis(34);
        player.update();
        ASSERT_TRUE(player.getPixels().isAllocated());
        highest = std::max(highest, player.getCurrentFrame());
    }
    EXPECT_LT(player.getTotalNumFrames(), kFrames) << "the real length was learned";
    EXPECT_LT(highest, player.getTotalNumFrames());
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, FilesItCannotPlayLeaveItUnloadedWithOneClearError) {
    test::TempDir bad;
    bad.write("garbage.avi", std::string(4096, 'x'));
    bad.write("empty.avi", "");
    std::filesystem::create_directories(bad.file("folder.avi"));
    const std::string cases[] = {bad.file("missing.avi"), bad.file("garbage.avi"), bad.file("empty.avi"),
                                 bad.file("folder.avi"), ""};
    for (const std::string& file : cases) {
        ASSERT_TRUE(player.load(path));
        test::LogCapture log;
        EXPECT_FALSE(player.load(file)) << file;
        EXPECT_FALSE(player.isLoaded()) << "a failed load also drops the video before it";
        EXPECT_EQ(player.getMoviePath(), "");
        EXPECT_FALSE(player.getPixels().isAllocated());
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << "[" << file << "]";
        EXPECT_EQ(errors[0].module, "ofVideoPlayer");
        EXPECT_NE(errors[0].message.find("\"" + file + "\""), std::string::npos) << errors[0].message;

        EXPECT_FALSE(player.load(file)); // retried every frame by its caller: said once only
        EXPECT_EQ(log.at(OF_LOG_ERROR).size(), 1u) << file;
    }
}

TEST_F(VideoPlayerTest, APathThatIsNoRegularFileIsNamedForWhatItIs) {
    test::TempDir bad;
    std::vector<std::pair<std::string, std::string>> cases = {{bad.file("missing.avi"), "no such file"}};
    for (const test::SpecialFile& special : test::specialFiles()) {
        ASSERT_TRUE(special.make(bad.file(special.name)));
        std::string kind = special.why.substr(0, special.why.find(", "));
        cases.push_back({bad.file(special.name), kind + ", not a video file"});
    }
    for (const auto& [file, why] : cases) {
        test::LogCapture log;
        test::FifoWaitBreaker breaker(file);
        EXPECT_FALSE(player.load(file)) << file;
        EXPECT_FALSE(breaker.hadToBreak()) << file;
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << file;
        const std::string& message = errors[0].message;
        EXPECT_EQ(message.find("cannot load \"" + file + "\""), 0u) << message;
        EXPECT_EQ(message.substr(message.rfind(": ") + 2), why) << message;
    }
}

TEST_F(VideoPlayerTest, ARelativeNameThatCannotBeLoadedIsReportedWithTheFileItStandsFor) {
    dir.write("garbage.avi", std::string(4096, 'x'));
    std::string previous = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    for (const std::string name : {"missing.avi", "garbage.avi"}) {
        test::LogCapture log;
        EXPECT_FALSE(player.load(name));
        auto errors = log.at(OF_LOG_ERROR);
        EXPECT_EQ(errors.size(), 1u) << name;
        const std::string tried = std::filesystem::weakly_canonical(dir.file(name)).string();
        for (const auto& error : errors)
            EXPECT_EQ(error.message.find("cannot load \"" + name + "\" (looked for \"" + tried + "\"): "), 0u)
                << error.message;
    }
    ofSetDataPathRoot(previous);
}

TEST_F(VideoPlayerTest, APathWithControlCharactersIsNamedWithThemEscaped) {
    std::string previous = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    test::LogCapture log;
    EXPECT_FALSE(player.load("clip\x1b]0;owned\x07.avi"));
    auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    const std::string tried = std::filesystem::weakly_canonical(dir.path()).string() + "/clip\\x1B]0;owned\\x07.avi";
    EXPECT_EQ(errors[0].message, "cannot load \"clip\\x1B]0;owned\\x07.avi\" (looked for \"" + tried +
                                     "\"): no such file");
    ofSetDataPathRoot(previous);
}

// The reason names the folder of the path, which came from the settings too.
TEST_F(VideoPlayerTest, AReasonThatNamesTheFolderShowsItEscaped) {
    const std::string folder = dir.file("ev\x1b]0;owned\x07");
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    test::LogCapture log;
    EXPECT_FALSE(player.load(folder + "/clip.avi"));
    auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message.find_first_of("\x1b\x07"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(": the folder \"" + dir.path() + "/ev\\x1B]0;owned\\x07\" is not used: "),
              std::string::npos)
        << errors[0].message;
}

TEST_F(VideoPlayerTest, PalindromeLoopingIsRefusedWithAWarningAndLoopsNormally) {
    test::LogCapture log;
    player.setLoopState(OF_LOOP_PALINDROME);
    EXPECT_EQ(player.getLoopState(), OF_LOOP_NORMAL);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofVideoPlayer"), 1u);
}

// A video of another user, or one in a folder that others may write into, is not handed to the
// decoder: like every file of the program it is taken only from the running user or root.
TEST_F(VideoPlayerTest, AVideoThatIsNotTrustedIsNotPlayed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    test::TempDir theirs, open;
    ASSERT_TRUE(testvideo::writeVideo(theirs.file("scene.avi"), kFrames));
    ASSERT_EQ(::chown(theirs.file("scene.avi").c_str(), 65534, 65534), 0);
    ASSERT_TRUE(testvideo::writeVideo(open.file("scene.avi"), kFrames));
    ASSERT_EQ(::chmod(open.path().c_str(), 0777), 0);
    const std::pair<std::string, std::string> cases[] = {
        {theirs.file("scene.avi"), "a file of another user (nobody, uid 65534)"},
        {open.file("scene.avi"),
         "the folder \"" + open.path() + "\" is not used: others can write into it (mode 0777)"},
    };
    for (const auto& [file, why] : cases) {
        test::LogCapture log;
        EXPECT_FALSE(player.load(file)) << file;
        EXPECT_FALSE(player.isLoaded());
        ASSERT_EQ(log.at(OF_LOG_ERROR).size(), 1u) << file;
        EXPECT_EQ(log.at(OF_LOG_ERROR)[0].message, "cannot load \"" + file + "\": " + why);
    }
}
