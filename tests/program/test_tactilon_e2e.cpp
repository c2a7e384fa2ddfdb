// The real tactilon program on an X server of the test's own, on a test video (without a
// camera, so the front end gives no output and the video is the input), with its TUIO output
// going to this test's own UDP socket and decoded by the test's own OSC decoder: the discs
// where the video has them, identities that stay while the discs move, fseq rising, the forced
// background capture after which the discs are found again, and a clean end on SIGTERM whose
// last frame lets the clients go of the touches.
//
// Every expectation holds at whatever frame rate the program manages, one a second included:
// the frames are judged by what they show, never by when they arrive. The capture's length is
// read off the program's own clock through the video, which plays on it; its exact edges are
// the application tests' to check, on a clock of their own (test_app_frame_gl.cpp). The
// receive times, counted from the process's start, only bound the edges from below: they can
// run ahead of the program's clock (which starts in main), never behind it.

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/videoio.hpp>

#include "OscDecoder.h"
#include "OscPeers.h"
#include "SceneCheck.h"
#include "SegmentForge.h"
#include "TactilonProgram.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

// The scene goes round once in 9 s here (its 90 frames at 10 a second). A background captured
// with the discs in it holds their images, where they are found only in part or not at all
// until they have moved off them; they come round to them again 9 s later. Between two frames
// a second apart a disc moves 34 pixels at most while the discs stay more than 110 pixels
// apart, so the tracker keeps each one's identity even then.
constexpr double kVideoFps = 10;
// Listening ends once the discs have been tracked along a third of their way round since the
// capture (3 s of the scene): 90 frames at 30 a second, 3 or 4 at one a second.
constexpr int kSceneFramesTracked = testvideo::kFrames / 3;
// The program's clock at the capture's edges, in seconds.
constexpr double kCaptureStart = 3.0, kCaptureEnd = 6.0;
// The video plays on the program's clock, so the scene moves on by 3 s of it, 30 frames,
// while the capture lasts; 2 fewer allow for the rounding to whole frames and the tracker's
// smoothing.
constexpr int kCaptureSceneFrames = int((kCaptureEnd - kCaptureStart) * kVideoFps) - 2;

// The test scene as a Motion-JPEG video at kVideoFps.
bool writeSlowVideo(const std::string& path) {
    const cv::Size size(testvideo::kWidth, testvideo::kHeight);
    cv::VideoWriter writer(path, cv::CAP_OPENCV_MJPEG, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), kVideoFps, size);
    if (!writer.isOpened())
        return false;
    for (int frame = 0; frame < testvideo::kFrames; ++frame)
        writer.write(testvideo::drawFrame(frame));
    return true;
}

double bootSeconds() {
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// When the process started, in seconds of CLOCK_BOOTTIME (field 22 of /proc/<pid>/stat).
double processStart(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return double(std::stoull(field)) / double(sysconf(_SC_CLK_TCK));
}

// tactilon on the test video, with no camera: its front end never gives an output, so the
// tracking application takes the video.
class Program : public test::TactilonProgram {
public:
    explicit Program(const test::TempDir& data) : TactilonProgram(data, {"TACTILON_SENSOR=none"}) {}
};

struct Blob {
    int id;
    float x, y; // pixels of the 384 x 480 video
};

double distance(const Blob& b, testvideo::Point p) {
    return std::hypot(b.x - p.x, b.y - p.y);
}

struct Frame {
    double time; // arrival, seconds since the process started
    int fseq = -1;
    std::vector<Blob> blobs;
    int sceneFrame = -1; // the scene's frame whose discs the blobs are, if they are
};

// Whether the frame found the scene's discs where one of its frames has them. A disc that
// still overlaps its image in the background is found cut short (or not at all), off its
// centre: such a frame is not tracked.
bool tracked(const Frame& f) {
    return f.sceneFrame >= 0;
}

// One bundle, checked for the layout of a 2Dblb frame: the sets, then alive with the same
// identifiers, then fseq.
Frame readFrame(const osctest::Packet& packet, double time) {
    Frame frame{time, -1, {}};
    EXPECT_TRUE(packet.bundle);
    std::vector<int> setIds, alive;
    for (const osctest::Message& m : packet.messages) {
        EXPECT_EQ(m.address, "/tuio/2Dblb");
        if (m.args.empty())
            continue;
        const std::string& command = m.args[0].s;
        if (command == "set") {
            EXPECT_EQ(m.typeTags, "sifffffffffff");
            EXPECT_EQ(frame.fseq, -1) << "every set comes before fseq";
            frame.blobs.push_back(
                {m.args[1].i, m.args[2].f * testvideo::kWidth, m.args[3].f * testvideo::kHeight});
            setIds.push_back(m.args[1].i);
        } else if (command == "alive") {
            for (size_t i = 1; i < m.args.size(); ++i)
                alive.push_back(m.args[i].i);
        } else if (command == "fseq") {
            frame.fseq = m.args[1].i;
        }
    }
    EXPECT_EQ(alive, setIds);
    EXPECT_GE(frame.fseq, 0);
    std::vector<testvideo::Point> found;
    for (const Blob& b : frame.blobs)
        found.push_back({b.x, b.y});
    if (found.size() == size_t(testvideo::kDiscs)) {
        int scene = test::closestSceneFrame(found);
        if (test::worstDiscError(found, scene) < 4.0)
            frame.sceneFrame = scene;
    }
    return frame;
}

// The frames from `from` to `to` (exclusive).
struct Stretch {
    const char* what;
    size_t from, to;
};

// The last run of frames that found nothing: while the capture lasts every frame takes its
// image as the background, so nothing is found in it. (The very first frame, and those that
// still show the same image of the video, find nothing either: they capture the first image.)
struct EmptyRun {
    bool found = false;
    size_t first = 0, last = 0;
};

EmptyRun lastEmptyRun(const std::vector<Frame>& frames) {
    EmptyRun run;
    for (size_t i = frames.size(); i-- > 0;)
        if (frames[i].blobs.empty()) {
            run = {true, i, i};
            break;
        }
    while (run.found && run.first > 0 && frames[run.first - 1].blobs.empty())
        --run.first;
    return run;
}

// The first or the last tracked frame of a stretch; its end when none is.
size_t firstTracked(const std::vector<Frame>& frames, const Stretch& s) {
    size_t i = s.from;
    while (i < s.to && !tracked(frames[i]))
        ++i;
    return i;
}

size_t lastTracked(const std::vector<Frame>& frames, const Stretch& s) {
    for (size_t i = s.to; i-- > s.from;)
        if (tracked(frames[i]))
            return i;
    return s.to;
}

// How far the scene moved over the tracked frames of a stretch, in frames of the scene: each
// step between two tracked frames taken the shorter way round its loop.
int sceneProgress(const std::vector<Frame>& frames, const Stretch& s) {
    int progress = 0, last = -1;
    for (size_t i = s.from; i < s.to; ++i) {
        if (!tracked(frames[i]))
            continue;
        if (last >= 0) {
            int step = (frames[i].sceneFrame - last + testvideo::kFrames) % testvideo::kFrames;
            progress += step > testvideo::kFrames / 2 ? step - testvideo::kFrames : step;
        }
        last = frames[i].sceneFrame;
    }
    return progress;
}

std::string settingsFor(int port, const std::string& video, const std::string& receiver) {
    return "<ofxImGuiParameter>\n" + test::frameRateLimitSetting() +
           "    <TUIO><Port>" +
           std::to_string(port) +
           "</Port></TUIO>\n"
           "    <Spout><Receiver><name>" +
           receiver +
           "</name></Receiver></Spout>\n"
           "    <Tester><video_path>" +
           video + "</video_path></Tester>\n</ofxImGuiParameter>\n";
}

class Tactilon : public ::testing::Test {
protected:
    // Receives bundles until the capture is over and the discs have been tracked after it for
    // kSceneFramesTracked frames of the scene. The capture is the last run of frames that
    // found nothing, as long as the frame after it arrived at kCaptureEnd or later: before
    // that it can only be the first frame's.
    std::vector<Frame> listen(Program& program) {
        double start = processStart(program.pid());
        std::vector<Frame> frames;
        auto enough = [&] {
            EmptyRun capture = lastEmptyRun(frames);
            return capture.found && capture.last + 1 < frames.size() &&
                   frames[capture.last + 1].time >= kCaptureEnd &&
                   sceneProgress(frames, {"", capture.last + 1, frames.size()}) >= kSceneFramesTracked;
        };
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < deadline && !enough();) {
            if (program.hasEnded()) {
                ADD_FAILURE() << "tactilon ended by itself:\n" << data.read("stdout.txt");
                break;
            }
            if (auto datagram = peer.receive(100))
                frames.push_back(readFrame(osctest::decode(*datagram), bootSeconds() - start));
        }
        return frames;
    }
    // What was sent before the end closes with one empty frame, so that clients let go of the
    // touches of the last tracked frame; after the end, nothing more arrives.
    void expectReleaseThenSilence(const Frame& lastHeard) {
        std::vector<std::vector<char>> before = peer.drain();
        ASSERT_FALSE(before.empty()) << "no empty frame at the end";
        Frame last = readFrame(osctest::decode(before.back()), 0);
        EXPECT_TRUE(last.blobs.empty()) << "the last frame lets go of the touches";
        EXPECT_GT(last.fseq, lastHeard.fseq);
        EXPECT_FALSE(peer.receive(500).has_value()) << "a bundle after the program ended";
    }
    // Once the discs have left the captured background, every frame of the stretch finds them
    // where the video has them, each identifier staying with one disc; its identifiers.
    std::set<int> expectTracked(const std::vector<Frame>& frames, const Stretch& s) {
        SCOPED_TRACE(s.what);
        std::set<int> ids;
        std::map<int, int> discOf; // identifier -> the scene's disc it stands for
        for (size_t i = firstTracked(frames, s); i < s.to; ++i) {
            const Frame& f = frames[i];
            if (!tracked(f)) {
                ADD_FAILURE() << "the discs are lost at " << f.time << " s (fseq " << f.fseq << "): " << f.blobs.size()
                              << " blobs";
                continue;
            }
            for (const Blob& b : f.blobs) {
                ids.insert(b.id);
                int nearest = 0;
                for (int d = 1; d < testvideo::kDiscs; ++d)
                    if (distance(b, testvideo::discCentre(d, f.sceneFrame)) <
                        distance(b, testvideo::discCentre(nearest, f.sceneFrame)))
                        nearest = d;
                auto [entry, fresh] = discOf.emplace(b.id, nearest);
                EXPECT_EQ(entry->second, nearest) << "identifier " << b.id << " at " << f.time << " s";
            }
        }
        EXPECT_TRUE(ids.empty() || ids.size() == size_t(testvideo::kDiscs)) << "one identifier per disc";
        return ids;
    }

    test::TempDir data;
    osctest::UdpReceiver peer;
    std::string receiver = test::uniqueSenderName("e2e"); // nobody publishes it
};

} // namespace

TEST_F(Tactilon, TracksTheVideosDiscsAndSendsThemUntilItIsTerminated) {
    ASSERT_TRUE(writeSlowVideo(data.file("scene.avi")));
    data.write("settings.xml", settingsFor(peer.port(), "scene.avi", receiver));
    Program program(data);
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    std::vector<Frame> frames = listen(program);
    EXPECT_EQ(program.terminate(), 0) << data.read("stdout.txt");
    EXPECT_FALSE(data.read("imgui.ini").empty()) << "the panels were shut down in the working folder";
    ASSERT_FALSE(frames.empty()) << data.read("stdout.txt");
    expectReleaseThenSilence(frames.back());

    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].fseq, frames[i - 1].fseq) << "fseq rises";

    // The forced capture, and the discs found again after it.
    const EmptyRun capture = lastEmptyRun(frames);
    ASSERT_TRUE(capture.found && capture.last + 1 < frames.size()) << "the discs are found after the capture";
    EXPECT_GE(frames[capture.last + 1].time, kCaptureEnd) << "nothing is found until the capture is over";
    const Stretch after{"after the capture", capture.last + 1, frames.size()};
    EXPECT_GE(sceneProgress(frames, after), kSceneFramesTracked) << "the discs are tracked after the capture";
    std::set<int> idsAfter = expectTracked(frames, after);

    // Before it, when the program's first frames came early enough: its first frame takes the
    // first image as the background too, so the discs are found once they have left it.
    std::set<int> idsBefore;
    const Stretch before{"before the capture", 0, capture.first};
    const bool framesBefore = std::any_of(frames.begin(), frames.begin() + long(capture.first),
                                          [](const Frame& f) { return !f.blobs.empty(); });
    if (framesBefore) {
        EXPECT_GE(frames[capture.first].time, kCaptureStart) << "no capture before 3 s";
        idsBefore = expectTracked(frames, before);
    }
    // How long the capture lasted on the program's clock: as far as the scene moved on between
    // the frames that found the discs just before and just after it, counted forward round the
    // loop (so as long as those frames come within 3 s of the capture's edges).
    const size_t last = lastTracked(frames, before), next = firstTracked(frames, after);
    if (last < before.to && next < after.to) {
        const int from = frames[last].sceneFrame, to = frames[next].sceneFrame;
        EXPECT_GE((to - from + testvideo::kFrames) % testvideo::kFrames, kCaptureSceneFrames)
            << "the capture lasts 3 s: the scene moved on from frame " << from << " to " << to;
    }
    if (!idsBefore.empty() && !idsAfter.empty()) {
        EXPECT_GT(*idsAfter.begin(), *idsBefore.rbegin()) << "identities are never reused";
    }
}

TEST_F(Tactilon, WithoutAPlayableVideoItSaysSoEveryFrameAndKeepsRunning) {
    data.write("broken.avi", "not a video");
    data.write("settings.xml", settingsFor(peer.port(), "broken.avi", receiver));
    Program program(data);
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    const std::string line = "tex.isAllocated() == false\n";
    auto lines = [&] {
        std::string out = data.read("stdout.txt");
        size_t count = 0;
        for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
            ++count;
        return count;
    };
    // It runs frame after frame, saying so each time.
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         lines() < 20 && !program.hasEnded() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_GE(lines(), 20u) << data.read("stdout.txt");
    EXPECT_EQ(program.terminate(), 0);
    EXPECT_TRUE(peer.drain().empty()) << "no input, no TUIO";
    std::string out = data.read("stdout.txt");
    const std::string file = std::filesystem::weakly_canonical(data.file("broken.avi")).string();
    EXPECT_NE(out.find("ofVideoPlayer: cannot load \"broken.avi\" (looked for \"" + file + "\")"),
              std::string::npos)
        << "the player says why, and where it looked:\n"
        << out;
    const std::string waiting = "ofxCorvixApp: no input yet: waiting for the texture sender \"" + receiver +
                                "\", or for the video \"" + file + "\" to become playable\n";
    const size_t at = out.find(waiting);
    EXPECT_NE(at, std::string::npos) << "what it waits for:\n" << out;
    EXPECT_EQ(out.find(waiting, at + 1), std::string::npos) << "said once";
}
