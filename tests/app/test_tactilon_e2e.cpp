// The real tactilon program on an X server of the test's own, on the test video (without a
// camera, so the front end gives no output and the video is the input), with its TUIO output
// going to this test's own UDP socket and decoded by the test's own OSC decoder: the discs
// where the video has them, identities that stay while the discs move, fseq rising, the forced
// background capture from 3 to 6 seconds after start, and a clean end on SIGTERM whose last
// frame lets the clients go of the touches.
//
// Times are the receive times since the process started (from /proc): they can only run ahead
// of the program's own clock, which starts in main, never behind it. The windows checked are
// the behaviour's own (the capture from 3 to 6 s), never a speed.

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

#include "OscDecoder.h"
#include "OscPeers.h"
#include "SceneCheck.h"
#include "SegmentForge.h"
#include "TactilonProgram.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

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
    double time; // estimated program time of arrival, seconds
    int fseq = -1;
    std::vector<Blob> blobs;
};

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
    return frame;
}

std::string settingsFor(int port, const std::string& video, const std::string& receiver) {
    return "<ofxImGuiParameter>\n"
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
    // Receives bundles until the estimated program time passes `until` seconds, more than
    // `count` frames have come, and the last `tracked` seconds of frames, `count` / 4 of them at
    // least, all held blobs. The times run ahead of the program's by as long as it took to
    // reach main, which a loaded machine can stretch: then the frames after the capture come
    // later than `until`, and listening waits for them; a program slowed down to a few frames
    // a second is listened to until it has sent as many as the checks need.
    std::vector<Frame> listen(Program& program, double until, double tracked, size_t count) {
        double start = processStart(program.pid());
        std::vector<Frame> frames;
        double lastEmpty = 0;
        size_t sinceEmpty = 0;
        auto enough = [&] {
            double now = bootSeconds() - start;
            return now >= until && now - lastEmpty >= tracked && frames.size() > count &&
                   sinceEmpty >= count / 4;
        };
        for (auto deadline = std::chrono::steady_clock::now() + kPatience;
             std::chrono::steady_clock::now() < deadline && !enough();) {
            if (program.hasEnded()) {
                ADD_FAILURE() << "tactilon ended by itself:\n" << data.read("stdout.txt");
                break;
            }
            if (auto datagram = peer.receive(100)) {
                frames.push_back(readFrame(osctest::decode(*datagram), bootSeconds() - start));
                if (frames.back().blobs.empty())
                    lastEmpty = frames.back().time, sinceEmpty = 0;
                else
                    ++sinceEmpty;
            }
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

    test::TempDir data;
    osctest::UdpReceiver peer;
    std::string receiver = test::uniqueSenderName("e2e"); // nobody publishes it
};

} // namespace

TEST_F(Tactilon, TracksTheVideosDiscsAndSendsThemUntilItIsTerminated) {
    ASSERT_TRUE(testvideo::writeVideo(data.file("scene.avi")));
    data.write("settings.xml", settingsFor(peer.port(), "scene.avi", receiver));
    Program program(data);
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    std::vector<Frame> frames = listen(program, 8.6, 1.0, 20);
    EXPECT_EQ(program.terminate(), 0) << data.read("stdout.txt");
    EXPECT_FALSE(data.read("imgui.ini").empty()) << "the panels were shut down in the working folder";
    ASSERT_GT(frames.size(), 20u) << data.read("stdout.txt");
    expectReleaseThenSilence(frames.back());

    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_GT(frames[i].fseq, frames[i - 1].fseq) << "fseq rises";

    // The forced capture: from 3 s on every frame takes the current image as the background,
    // so nothing is found until just before 6 s. It is the run of empty frames before the
    // last tracked stretch (the very first frame is empty too: it captures the first image).
    size_t lastEmpty = frames.size();
    for (size_t i = frames.size(); i-- > 0 && lastEmpty == frames.size();)
        if (frames[i].blobs.empty())
            lastEmpty = i;
    ASSERT_LT(lastEmpty + 5, frames.size()) << "the discs are tracked after the capture";
    size_t firstEmpty = lastEmpty;
    while (firstEmpty > 0 && frames[firstEmpty - 1].blobs.empty())
        --firstEmpty;
    const double captureStart = frames[firstEmpty].time, captureEnd = frames[lastEmpty].time;
    EXPECT_GE(captureEnd, 5.5) << "the capture lasts until just before 6 s";
    const bool trackedBefore = firstEmpty > 0;
    if (trackedBefore) {
        EXPECT_GE(captureStart, 3.0) << "no capture before 3 s";
        // The frames sample the capture's edges: each edge is known only to within the gap
        // between the frames around it, which a loaded machine stretches.
        const double edgeGaps = (frames[firstEmpty].time - frames[firstEmpty - 1].time) +
                                (frames[lastEmpty + 1].time - frames[lastEmpty].time);
        EXPECT_NEAR(captureEnd - captureStart, 3.0, 0.5 + edgeGaps) << "three seconds of capture";
    }

    // Stretches where the three discs must be tracked where the video has them: before the
    // capture (once they have left the background of the first frame) and after it (once
    // they have left the last captured one, and before they come round to it again).
    double firstTracked = frames[0].time;
    for (const Frame& f : frames)
        if (!f.blobs.empty()) {
            firstTracked = f.time;
            break;
        }
    struct Window {
        const char* what;
        double from, to;
    };
    const Window tracked[] = {{"before the capture", firstTracked + 0.5, trackedBefore ? captureStart : 0},
                              {"after the capture", captureEnd + 0.3, 1e9}};
    std::vector<std::set<int>> identities;
    for (const Window& w : tracked) {
        SCOPED_TRACE(w.what);
        std::set<int> ids;
        std::map<int, int> discOf; // identifier -> the scene's disc it stands for
        for (const Frame& f : frames) {
            if (f.time < w.from || f.time >= w.to)
                continue;
            ASSERT_EQ(f.blobs.size(), size_t(testvideo::kDiscs)) << "at " << f.time << " s";
            std::vector<testvideo::Point> found;
            for (const Blob& b : f.blobs)
                found.push_back({b.x, b.y}), ids.insert(b.id);
            int sceneFrame = test::closestSceneFrame(found);
            EXPECT_LT(test::worstDiscError(found, sceneFrame), 4.0) << "at " << f.time << " s";
            // Each identifier stays with one disc while the discs move.
            for (const Blob& b : f.blobs) {
                int nearest = 0;
                for (int d = 1; d < testvideo::kDiscs; ++d)
                    if (distance(b, testvideo::discCentre(d, sceneFrame)) <
                        distance(b, testvideo::discCentre(nearest, sceneFrame)))
                        nearest = d;
                auto [entry, fresh] = discOf.emplace(b.id, nearest);
                EXPECT_EQ(entry->second, nearest) << "identifier " << b.id << " at " << f.time << " s";
            }
        }
        EXPECT_TRUE(ids.empty() || ids.size() == size_t(testvideo::kDiscs)) << "one identifier per disc";
        identities.push_back(ids);
    }
    ASSERT_FALSE(identities[1].empty()) << "no frames after the capture";
    if (!identities[0].empty()) {
        EXPECT_GT(*identities[1].begin(), *identities[0].rbegin()) << "identities are never reused";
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
