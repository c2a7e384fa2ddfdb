// The toolkit's video player: loading, playing against the elapsed-time clock at the video's
// own rate, looping, stopping and closing, and files it cannot play or may not trust.

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

#include "SceneCheck.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "TestVideoPattern.h"
#include "ofFileUtils.h"
#include "ofVideoPlayer.h"

namespace {

// Frame count of the test video, used for writing it and for the frame wrap checked below.
constexpr int kFrames = 12;

// The scene's discs found in the player's current RGB frame.
std::vector<testvideo::Point> discsOf(const ofVideoPlayer& player) {
    // The cv::Mat wraps the player's pixels without copying them, so the frame must stay unchanged
    // until findDiscs returns; the const_cast is needed only because cv::Mat takes a non-const
    // pointer, and the data is only read.
    const ofPixels& p = player.getPixels();
    cv::Mat rgb(int(p.getHeight()), int(p.getWidth()), CV_8UC3, const_cast<unsigned char*>(p.getData()));
    cv::Mat red;
    // Channel 0 of an RGB frame is red, the channel findDiscs is given.
    cv::extractChannel(rgb, red, 0);
    return test::findDiscs(red);
}

// Whether a file was opened, by anyone, since the watch began (inotify: the system queues an
// open before the call that made it returns).
class OpenWatch {
public:
    // IN_NONBLOCK makes opened() return at once when nothing is queued; if either inotify_init1 or
    // adding the watch fails, ready() reports false.
    explicit OpenWatch(const std::string& path) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching = fd >= 0 && inotify_add_watch(fd, path.c_str(), IN_OPEN) >= 0;
    }
    ~OpenWatch() {
        if (fd >= 0)
            ::close(fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool ready() const { return watching; }
    // Any queued event counts as an open, since the watch asks only for IN_OPEN. With nothing
    // queued, or no descriptor, read returns -1 and the answer is false.
    bool opened() const {
        // Aligned for inotify_event, the structure the kernel writes into the buffer.
        alignas(inotify_event) char buffer[4096];
        return ::read(fd, buffer, sizeof buffer) > 0;
    }

private:
    int fd;
    bool watching = false;
};

// What the process writes to its standard error while it lives (the decoder's libraries print
// there, past the program's log).
class StderrCapture {
public:
    // O_EXCL refuses a file that already exists, so each capture needs a new name; if dup or open
    // fails, descriptor 2 is left as it was.
    explicit StderrCapture(const std::string& file)
        : path(file), saved(::dup(2)),
          into(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)) {
        // Output stdio has buffered so far is flushed to the old stderr before descriptor 2 is
        // swapped.
        std::fflush(stderr);
        if (saved >= 0 && into >= 0)
            ::dup2(into, 2);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores stderr first, so the capture file is flushed and closed before it is read; a file
    // that could not be created reads as empty.
    std::string text() {
        restore();
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    // Can safely run twice, from text() and again from the destructor: each descriptor is set to
    // -1 once closed.
    void restore() {
        std::fflush(stderr);
        if (saved >= 0) {
            ::dup2(saved, 2);
            ::close(saved);
            saved = -1;
        }
        if (into >= 0)
            ::close(into);
        into = -1;
    }

    std::string path;
    int saved;
    int into;
};

class VideoPlayerTest : public ::testing::Test {
protected:
    // Each test starts with a fresh 12-frame video written into the temporary folder.
    void SetUp() override { ASSERT_TRUE(testvideo::writeVideo(path, kFrames)); }

    test::TempDir dir;
    // Must be declared after dir, because members are initialised in declaration order and this
    // one uses dir.
    std::string path = dir.file("scene.avi");
    // The manual clock starts at 1000 ms; the tests either step it forward or set it to 1000 plus
    // the time since play.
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
    // The discs of frame 0 are where the test scene places them, within one pixel.
    EXPECT_LT(test::worstDiscError(discsOf(player), 0, kFrames), 1.0);
    EXPECT_TRUE(log.at(OF_LOG_ERROR).empty());
}

TEST_F(VideoPlayerTest, RelativePathsAreFoundInTheDataFolder) {
    std::string previous = ofGetDataPathRoot();
    ofSetDataPathRoot(dir.path());
    // A relative name is looked up under the data path root, yet getMoviePath returns it exactly
    // as given.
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
    // Frame = millis × 30 / 1000, rounded down, modulo 12. So 34 ms gives frame 1; 400 ms gives
    // 12, which wraps to 0; 1000 ms gives 30 mod 12 = 6; and 5034 ms gives 151 mod 12 = 7.
    for (auto [millis, frame] : steps) {
        clock.setMillis(1000 + uint64_t(millis));
        player.update();
        EXPECT_EQ(player.getCurrentFrame(), frame) << millis << " ms";
        // isFrameNew is true only when the frame differs from the last update's, so 101 ms, still
        // on frame 3, is not new.
        EXPECT_EQ(player.isFrameNew(), frame != shown) << millis << " ms";
        EXPECT_LT(test::worstDiscError(discsOf(player), frame, kFrames), 1.0) << millis << " ms";
        shown = frame;
    }
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, StopHoldsTheFrameAndPlayResumesFromIt) {
    ASSERT_TRUE(player.load(path));
    player.play();
    // 167 ms × 30 / 1000 = 5.01, which is frame 5.
    clock.advanceMillis(167); // frame 5
    player.update();
    ASSERT_EQ(player.getCurrentFrame(), 5);
    player.stop();
    clock.advanceMillis(2000);
    player.update();
    // While stopped, two seconds pass with no change of frame.
    EXPECT_EQ(player.getCurrentFrame(), 5);
    EXPECT_FALSE(player.isFrameNew());
    player.play();
    clock.advanceMillis(67);
    player.update();
    // Playback resumes from the held frame: 67 ms adds 2.01 frames, 5 + 2 = 7, rather than
    // counting from the first play.
    EXPECT_EQ(player.getCurrentFrame(), 7);
}

TEST_F(VideoPlayerTest, WithoutLoopingItStopsOnTheLastFrame) {
    ASSERT_TRUE(player.load(path));
    player.setLoopState(OF_LOOP_NONE);
    player.play();
    // Two seconds reach frame 60, far past the end, so the frame clamps to 11 and playing stops.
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
    // A closed player reports frame -1.
    EXPECT_EQ(player.getCurrentFrame(), -1);
    clock.advanceMillis(500);
    player.update();
    EXPECT_FALSE(player.isFrameNew());
    // play without a loaded video leaves the player stopped.
    player.play();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, AFileCutShortLoopsOverTheFramesItHas) {
    auto bytes = std::filesystem::file_size(path);
    // Halving the file removes the later frames.
    std::filesystem::resize_file(path, bytes / 2);
    test::LogCapture log;
    ASSERT_TRUE(player.load(path));
    player.play();
    int highest = 0;
    // Forty steps of 34 ms pass 1360 ms, about 40 frames, more than the cut file holds, so
    // playback has to wrap at its real end.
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
    // Covers a missing file, 4096 bytes that are not a video, an empty file, a folder named like a
    // video, and the empty path.
    const std::string cases[] = {bad.file("missing.avi"), bad.file("garbage.avi"), bad.file("empty.avi"),
                                 bad.file("folder.avi"), ""};
    for (const std::string& file : cases) {
        // A good video is loaded first, to show that a failed load also unloads it.
        ASSERT_TRUE(player.load(path));
        test::LogCapture log;
        EXPECT_FALSE(player.load(file)) << file;
        EXPECT_FALSE(player.isLoaded()) << "a failed load also drops the video before it";
        EXPECT_EQ(player.getMoviePath(), "");
        EXPECT_FALSE(player.getPixels().isAllocated());
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << "[" << file << "]";
        EXPECT_EQ(errors[0].module, "ofVideoPlayer");
        // The message names the path in double quotes.
        EXPECT_NE(errors[0].message.find("\"" + file + "\""), std::string::npos) << errors[0].message;

        EXPECT_FALSE(player.load(file)); // retried every frame by its caller: said once only
        EXPECT_EQ(log.at(OF_LOG_ERROR).size(), 1u) << file;
    }
}

// For the missing file and each special file, the expected reason is the part of its description
// before the first ", ", followed by ", not a video file".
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
        // If the path is a FIFO, the breaker watches for a load stuck waiting on it; hadToBreak
        // false means the load returned without help.
        test::FifoWaitBreaker breaker(file);
        EXPECT_FALSE(player.load(file)) << file;
        EXPECT_FALSE(breaker.hadToBreak()) << file;
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << file;
        const std::string& message = errors[0].message;
        EXPECT_EQ(message.find("cannot load \"" + file + "\""), 0u) << message;
        // The text after the last ": " is the whole reason.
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
        // The "looked for" path is the data-folder file after weakly_canonical, not the name as
        // given.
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
    // The control characters are escaped in the logged message as \x followed by two uppercase hex
    // digits, both in the name and in the looked-for path.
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
    // chmod 0777 makes the folder writable by others, so the load fails on the folder, and the
    // reason names it.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    test::LogCapture log;
    EXPECT_FALSE(player.load(folder + "/clip.avi"));
    auto errors = log.at(OF_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    // No raw control byte from the folder's name reaches the log.
    EXPECT_EQ(errors[0].message.find_first_of("\x1b\x07"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find(": the folder \"" + dir.path() + "/ev\\x1B]0;owned\\x07\" is not used: "),
              std::string::npos)
        << errors[0].message;
}

TEST_F(VideoPlayerTest, PalindromeLoopingIsRefusedWithAWarningAndLoopsNormally) {
    test::LogCapture log;
    player.setLoopState(OF_LOOP_PALINDROME);
    // The refusal is immediate: the loop state reads back as OF_LOOP_NORMAL, with one warning.
    EXPECT_EQ(player.getLoopState(), OF_LOOP_NORMAL);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofVideoPlayer"), 1u);
}

// A video of another user, or one in a folder that others may write into, is not handed to the
// decoder: like every file of the program it is taken only from the running user or root.
TEST_F(VideoPlayerTest, AVideoThatIsNotTrustedIsNotPlayed) {
    // chown to another user needs root, so the test is skipped for other users.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    test::TempDir theirs, open;
    ASSERT_TRUE(testvideo::writeVideo(theirs.file("scene.avi"), kFrames));
    // The first video is handed to the nobody user; the second stays with this user, but its
    // folder is made writable by others.
    ASSERT_EQ(::chown(theirs.file("scene.avi").c_str(), test::kNobody, test::kNobody), 0);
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

// The user's usual containers play, as well as the test scene's AVI.
TEST_F(VideoPlayerTest, TheUsualContainersPlay) {
    const std::pair<const char*, int> videos[] = {
        {"scene.mp4", cv::VideoWriter::fourcc('m', 'p', '4', 'v')},
        {"scene.mov", cv::VideoWriter::fourcc('m', 'p', '4', 'v')},
        {"scene.mkv", cv::VideoWriter::fourcc('M', 'J', 'P', 'G')},
        {"scene-ffmpeg.avi", cv::VideoWriter::fourcc('M', 'J', 'P', 'G')},
    };
    for (const auto& [name, codec] : videos) {
        {
            cv::VideoWriter writer(dir.file(name), cv::CAP_FFMPEG, codec, testvideo::kFps,
                                   cv::Size(testvideo::kWidth, testvideo::kHeight));
            ASSERT_TRUE(writer.isOpened()) << name;
            for (int frame = 0; frame < kFrames; ++frame)
                writer.write(testvideo::drawFrame(frame, kFrames));
        }
        test::LogCapture log;
        ASSERT_TRUE(player.load(dir.file(name))) << name;
        EXPECT_LT(test::worstDiscError(discsOf(player), 0, kFrames), 1.0) << name;
        player.play();
        // 167 ms is frame 5 at the video's rate, as in the looping test.
        clock.advanceMillis(167); // frame 5
        player.update();
        EXPECT_EQ(player.getCurrentFrame(), 5) << name;
        EXPECT_LT(test::worstDiscError(discsOf(player), 5, kFrames), 1.0) << name;
        EXPECT_TRUE(log.at(OF_LOG_ERROR).empty()) << name;
    }
}

// A playlist or a list of files in the trusted folder names files the decoder would open by
// name, wherever they are and whoever owns them: nothing it lists is opened, and the player
// says in one line of its own what the file is.
TEST_F(VideoPlayerTest, AListOfOtherFilesIsRefusedAndNothingItListsIsOpened) {
    test::TempDir elsewhere;
    // The listed files sit in a folder that others may write into, outside the data folder.
    ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0777), 0);
    const std::string video = elsewhere.file("segment.avi");
    ASSERT_TRUE(testvideo::writeVideo(video, kFrames));
    const std::string fifo = elsewhere.file("segment.ts");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    // A list of files names them relative to where it is, which the decoder takes as
    // /proc/self/fd: a number there is any file this process holds open.
    const int held = ::open(video.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    auto hls = [](const std::string& segment) {
        return "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:1.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
    };
    const std::string playlist = "a playlist (HLS), not a video file: only a video file itself is played";
    struct Case {
        std::string name, text, listed, why;
    };
    // The HLS text is refused by its contents even when the file is named clip.avi; the last case
    // lists the held descriptor's number.
    const Case cases[] = {
        {"clip.m3u8", hls(video), video, playlist},
        {"clip.avi", hls(video), video, playlist},
        {"fifo.m3u8", hls(fifo), fifo, playlist},
        {"clip.ffconcat", "ffconcat version 1.0\nfile " + std::to_string(held) + "\n", video,
         "a list of files (ffconcat), not a video file: only a video file itself is played"},
    };
    int round = 0;
    for (const Case& c : cases) {
        dir.write(c.name, c.text);
        test::LogCapture log;
        // Watches only the listed file, so the stderr capture file, made in the same folder, does
        // not count as an open.
        OpenWatch watch(c.listed);
        ASSERT_TRUE(watch.ready()) << c.listed;
        test::FifoWaitBreaker breaker(fifo);
        // A counter gives each round's capture a new name, since StderrCapture refuses a file that
        // already exists.
        StderrCapture printed(elsewhere.file("stderr-" + std::to_string(round++)));
        EXPECT_FALSE(player.load(dir.file(c.name))) << c.name;
        const std::string stray = printed.text();
        EXPECT_FALSE(breaker.hadToBreak()) << c.name << ": the decoder waited on the FIFO it lists";
        EXPECT_FALSE(watch.opened()) << c.name << " had " << c.listed << " opened";
        EXPECT_FALSE(player.isLoaded()) << c.name;
        // Nothing reached standard error: the only report is the player's single log line.
        EXPECT_EQ(stray, "") << c.name;
        const auto errors = log.at(OF_LOG_ERROR);
        EXPECT_EQ(errors.size(), 1u) << c.name;
        if (!errors.empty()) {
            EXPECT_EQ(errors[0].message, "cannot load \"" + dir.file(c.name) + "\": " + c.why);
        }
        // Closed between rounds, so every case starts from an unloaded player.
        player.close();
    }
    ::close(held);

    // The player goes on with a video.
    EXPECT_TRUE(player.load(path));
}
