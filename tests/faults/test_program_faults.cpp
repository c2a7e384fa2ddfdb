// The real tactilon under faults, each run on an X server of the test's own: writes that go
// beyond the file-size limit, a sensor that stops delivering for a while and comes back. The
// program keeps running, says what failed, and ends cleanly (its own exit status).

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "OscDecoder.h"
#include "OscPeers.h"
#include "TactilonProgram.h"
#include "TestSupport.h"
#include "TestVideoPattern.h"

namespace {

constexpr auto kPatience = std::chrono::seconds(60);

std::string settings(int port, const std::string& video) {
    return "<ofxImGuiParameter>\n" + test::frameRateLimitSetting() +
           "    <TUIO><Port>" +
           std::to_string(port) +
           "</Port></TUIO>\n"
           "    <Tester><video_path>" +
           video + "</video_path></Tester>\n</ofxImGuiParameter>\n";
}

// The fseq of a TUIO bundle, if it holds one.
std::optional<int> fseqOf(const std::vector<char>& datagram) {
    for (const osctest::Message& m : osctest::decode(datagram).messages)
        if (m.args.size() == 2 && m.args[0].s == "fseq")
            return m.args[1].i;
    return std::nullopt;
}

class ProgramFaults : public ::testing::Test {
protected:
    // Waits until `count` frames have arrived, with patience for each; false when the program
    // ends or sends none for that long.
    bool receiveFrames(test::TactilonProgram& program, int count) {
        int frames = 0;
        for (auto until = std::chrono::steady_clock::now() + kPatience;
             frames < count && std::chrono::steady_clock::now() < until && !program.hasEnded();)
            if (auto datagram = peer.receive(100); datagram && fseqOf(*datagram)) {
                ++frames;
                until = std::chrono::steady_clock::now() + kPatience;
            }
        return frames >= count;
    }

    test::TempDir data;
    osctest::UdpReceiver peer;
};

} // namespace

TEST_F(ProgramFaults, AWriteBeyondTheFileSizeLimitFailsWithoutEndingTheProgram) {
    ASSERT_TRUE(testvideo::writeVideo(data.file("scene.avi")));
    data.write("settings.xml", settings(peer.port(), "scene.avi"));
    // No file of the program's may grow at all. The one it writes here is ImGui's
    // "imgui.ini", when it ends (its windows never move on the test's X server, so nothing
    // makes ImGui save sooner): that write fails (EFBIG). Its output goes where no limit
    // applies.
    test::ChildOptions options;
    options.fileSizeLimit = 0;
    test::TactilonProgram program(data, {}, options);
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    EXPECT_TRUE(receiveFrames(program, 30)) << "it runs under the limit";
    EXPECT_FALSE(program.hasEnded()) << "status " << program.terminate(std::chrono::seconds(0));
    EXPECT_EQ(program.terminate(kPatience), 0) << "a clean end, not SIGXFSZ (" << 128 + SIGXFSZ << ")";
    std::error_code ec;
    EXPECT_EQ(std::filesystem::file_size(data.file("imgui.ini"), ec), 0u) << "nothing could be written";
    EXPECT_EQ(data.read("settings.xml"), settings(peer.port(), "scene.avi"))
        << "the operator's file is untouched";
}

TEST_F(ProgramFaults, TheSensorStopsForAWhileThePipelineGoesOnAndFramesFlowAgain) {
    data.write("settings.xml", settings(peer.port(), ""));
    // The 60th to 150th frames the front end asks for fail to come: 3 s at 30 frames a
    // second, longer on a slower machine. Patience is for each frame: a program that goes on
    // sending them, however slowly, is waited for.
    test::TactilonProgram program(data, {"TACTILON_SENSOR=fail:latest:-2147467259@60-150"});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();

    const std::string stopped =
        "KinectReader: no frame from the sensor for 1 s, the last one stays (error: code = "
        "-2147467259, m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame))\n";
    const std::string again = "KinectReader: frames from the sensor again after ";
    // TUIO frames before the stop is said, while it lasts, and after frames come again.
    int frames[3] = {0, 0, 0};
    int phase = 0;
    for (auto until = std::chrono::steady_clock::now() + kPatience;
         frames[2] < 30 && std::chrono::steady_clock::now() < until && !program.hasEnded();) {
        if (auto datagram = peer.receive(100); datagram && fseqOf(*datagram)) {
            ++frames[phase];
            until = std::chrono::steady_clock::now() + kPatience;
        }
        const std::string out = data.read("stdout.txt");
        if (phase == 0 && out.find(stopped) != std::string::npos)
            phase = 1;
        if (phase == 1 && out.find(again) != std::string::npos)
            phase = 2;
    }
    const std::string out = data.read("stdout.txt");
    EXPECT_EQ(phase, 2) << out;
    EXPECT_GT(frames[0], 0) << "frames before the stop";
    EXPECT_GE(frames[1], 10) << "the pipeline goes on with the last frame";
    EXPECT_GE(frames[2], 30) << "and after";
    const size_t at = out.find(stopped);
    EXPECT_EQ(out.find(stopped, at + 1), std::string::npos) << "said once";
    EXPECT_EQ(program.hasEnded(), false);
    EXPECT_EQ(program.terminate(kPatience), 0) << out;
}
