// The real tactilon under faults, each run on an X server of the test's own: writes that go
// beyond the file-size limit, a sensor that stops delivering for a while and comes back, its
// files replaced by FIFOs and devices, a data folder that is not there yet or is another
// user's. The program keeps running, says what failed, and ends cleanly (its own exit status).

#include <signal.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "FileModes.h"
#include "OscDecoder.h"
#include "OscPeers.h"
#include "TactilonProgram.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "TestVideoPattern.h"
#include "VirtualDisplay.h"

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

// Waits until the program's output file holds the text; false when the program ends first or
// patience runs out.
bool waitForOutput(const std::function<bool()>& ended, const std::string& file, const std::string& text) {
    for (auto until = std::chrono::steady_clock::now() + kPatience; std::chrono::steady_clock::now() < until;) {
        std::ifstream in(file);
        const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (out.find(text) != std::string::npos)
            return true;
        if (ended())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What a frame of the tracking application prints while it has no input (no camera, no video).
const std::string frameWithoutInput = "tex.isAllocated() == false\n";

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
    EXPECT_EQ(data.read("imgui.ini"), "") << "nothing could be written";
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

TEST_F(ProgramFaults, FilesThatAreNoRegularFilesHoldNothingUpAndAreEachSaidOnce) {
    // FIFOs that no process opens, where a reader that waits would wait for ever, and a link
    // to a device that never ends.
    for (const char* file : {"settings.xml", "kinect2.xml", "truth.csv"})
        ASSERT_EQ(::mkfifo(data.file(file).c_str(), 0600), 0) << file;
    std::filesystem::create_symlink("/dev/zero", data.file("corners.xml"));
    test::TactilonProgram program(data, {"TACTILON_SENSOR=none", "TACTILON_SENSOR_TRUTH=" + data.file("truth.csv")});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    ASSERT_TRUE(waitForOutput([&] { return program.hasEnded(); }, data.file("stdout.txt"), frameWithoutInput))
        << data.read("stdout.txt");
    EXPECT_EQ(program.terminate(kPatience), 0);
    const std::string out = data.read("stdout.txt");
    for (const std::string& line :
         {"[error] ofXml: couldn't load \"" + data.file("kinect2.xml") + "\": a FIFO, not a regular file\n",
          "[error] ofXml: couldn't load \"" + data.file("settings.xml") + "\": a FIFO, not a regular file\n",
          "[warning] ofxXmlSettings: couldn't load \"" + data.file("corners.xml") +
              "\": a device, not a regular file\n",
          "[error] kinect: cannot write the ground truth to \"" + data.file("truth.csv") +
              "\" (a FIFO that no process reads)\n"})
        EXPECT_EQ(occurrences(out, line), 1u) << line << out;
}

TEST_F(ProgramFaults, AMissingDataFolderIsMadeAtStartAndSaidInOneLine) {
    // Named by TACTILON_DATA; the program's output stays in the test's own folder.
    const std::string folder = data.file("new/data");
    test::TactilonProgram program(data, {"TACTILON_SENSOR=none", "TACTILON_DATA=" + folder});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    ASSERT_TRUE(waitForOutput([&] { return program.hasEnded(); }, data.file("stdout.txt"), frameWithoutInput))
        << data.read("stdout.txt");
    EXPECT_EQ(program.terminate(kPatience), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(occurrences(data.read("stdout.txt"), "[notice] tactilon: made the data folder \"" + folder + "\"\n"),
              1u)
        << data.read("stdout.txt");
}

TEST_F(ProgramFaults, StartedByItselfTheProgramMakesItsDataFolderBesideItself) {
    // A copy of the program in a folder of the test's, without TACTILON_DATA.
    std::filesystem::create_directory(data.file("bin"));
    std::filesystem::copy_file(TACTILON, data.file("bin/tactilon"));
    test::VirtualDisplay display;
    ASSERT_TRUE(display.started()) << display.error();
    test::ChildOptions options;
    options.folder = data.path();
    options.output = options.errors = data.file("stdout.txt");
    options.environment = display.environment();
    options.environment.insert(options.environment.end(), {"TACTILON_SENSOR=none", "TACTILON_DATA="});
    test::ChildProcess program(data.file("bin/tactilon"), {}, options);
    ASSERT_TRUE(program.started());
    const std::string line = "[notice] tactilon: made the data folder \"" + data.file("bin/data") + "\"\n";
    EXPECT_TRUE(waitForOutput([&] { return program.hasEnded(); }, data.file("stdout.txt"), frameWithoutInput))
        << data.read("stdout.txt");
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(kPatience), 0);
    EXPECT_TRUE(std::filesystem::is_directory(data.file("bin/data")));
    EXPECT_EQ(occurrences(data.read("stdout.txt"), line), 1u) << data.read("stdout.txt");
}

// Another user's data folder, with settings that would send TUIO to the test's port and play
// a video: it is refused in one line, and the program runs on its defaults (no input, TUIO to
// 127.0.0.1:3333). The rule is the folder's owner, so it holds for root as well.
TEST_F(ProgramFaults, ADataFolderOfAnotherUserIsRefusedAndNoneOfItsSettingsIsUsed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    const std::string theirs = data.file("theirs");
    std::filesystem::create_directory(theirs);
    ASSERT_TRUE(testvideo::writeVideo(theirs + "/scene.avi"));
    {
        std::ofstream(theirs + "/settings.xml") << settings(peer.port(), "scene.avi");
    }
    for (const std::string& path : {theirs, theirs + "/scene.avi", theirs + "/settings.xml"})
        ASSERT_EQ(::chown(path.c_str(), test::kDaemon, test::kDaemon), 0) << path;
    test::TactilonProgram program(data, {"TACTILON_SENSOR=none", "TACTILON_DATA=" + theirs});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    bool sentToThem = false;
    const bool withoutInput = waitForOutput(
        [&] { return program.hasEnded() || (sentToThem = sentToThem || peer.receive(0).has_value()); },
        data.file("stdout.txt"), frameWithoutInput);
    sentToThem = sentToThem || peer.receive(0).has_value();
    EXPECT_TRUE(withoutInput) << "neither the video of their settings plays" << data.read("stdout.txt");
    EXPECT_FALSE(sentToThem) << "nor does TUIO go where their settings say";
    EXPECT_EQ(program.terminate(kPatience), 0);
    const std::string out = data.read("stdout.txt");
    EXPECT_EQ(occurrences(out, "[error] tactilon: the data folder \"" + theirs +
                                   "\" is not used: it belongs to another user (daemon, uid 1); nothing is loaded "
                                   "from it or saved into it. To use it, make it yours and writable by you alone "
                                   "(chown root \"" +
                                   theirs + "\" && chmod go-w \"" + theirs +
                                   "\"), or set TACTILON_DATA to such a folder\n"),
              1u)
        << out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(theirs), std::filesystem::directory_iterator()), 2)
        << "nothing saved into it";
}

namespace {

using test::modeOf;
using test::ScopedUmask;

// Whether a line of the output begins with `start`.
bool aLineBegins(const std::string& out, const std::string& start) {
    return out.compare(0, start.size(), start) == 0 || out.find("\n" + start) != std::string::npos;
}

} // namespace

// Settings that others may write, as a first save under a umask of 000 once left them: they
// could send TUIO anywhere. The file is refused in one line and the program runs on its
// defaults; what it saves itself ("imgui.ini", at its end) is writable by it alone, whatever the
// umask it was started with.
TEST_F(ProgramFaults, SettingsThatOthersMayWriteAreRefusedAndWhatItSavesIsItsOwnAlone) {
    data.write("settings.xml", settings(peer.port(), ""));
    ASSERT_EQ(::chmod(data.file("settings.xml").c_str(), 0666), 0);
    std::optional<test::TactilonProgram> program;
    {
        ScopedUmask mask(0);
        program.emplace(data, std::vector<std::string>{"TACTILON_SENSOR=none"});
    }
    ASSERT_TRUE(program->started()) << program->whyNotStarted();
    bool sentToThePort = false;
    const bool ran = waitForOutput(
        [&] { return program->hasEnded() || (sentToThePort = sentToThePort || peer.receive(0).has_value()); },
        data.file("stdout.txt"), frameWithoutInput);
    sentToThePort = sentToThePort || peer.receive(0).has_value();
    EXPECT_TRUE(ran) << data.read("stdout.txt");
    EXPECT_FALSE(sentToThePort) << "TUIO went where the file says";
    EXPECT_EQ(program->terminate(kPatience), 0);
    const std::string out = data.read("stdout.txt");
    EXPECT_EQ(occurrences(out, "[error] ofXml: couldn't load \"" + data.file("settings.xml") +
                                   "\": a file that others can write (mode 0666)\n"),
              1u)
        << out;
    EXPECT_EQ(data.read("settings.xml"), settings(peer.port(), "")) << "the file is left as it was";
    ASSERT_TRUE(std::filesystem::exists(data.file("imgui.ini"))) << out;
    EXPECT_EQ(modeOf(data.file("imgui.ini")), 0644u);
}

// A line break in a value of the environment that a line quotes (the data folder's path, the
// sensor's choice, the X display's name) is shown as "\x0A": no value forges a line of its own.
TEST_F(ProgramFaults, ALineBreakInTheEnvironmentForgesNoLine) {
    const std::string folder = data.file("new\n[notice] forged data");
    test::TactilonProgram program(
        data, {"TACTILON_SENSOR=bogus\n[error] forged sensor", "TACTILON_DATA=" + folder});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();
    EXPECT_TRUE(waitForOutput([&] { return program.hasEnded(); }, data.file("stdout.txt"), frameWithoutInput))
        << data.read("stdout.txt");
    EXPECT_EQ(program.terminate(kPatience), 0);
    std::string out = data.read("stdout.txt");
    EXPECT_NE(out.find("made the data folder \"" + data.path() + "/new\\x0A[notice] forged data\"\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("TACTILON_SENSOR=\"bogus\\x0A[error] forged sensor\" is not understood"),
              std::string::npos)
        << out;

    // Without a display the program ends at once, with the display's name in GLFW's line.
    test::ChildOptions options;
    options.folder = data.path();
    options.output = options.errors = data.file("no-display.txt");
    options.environment = {"DISPLAY=:0\n[error] forged display", "TACTILON_DATA=" + data.path()};
    test::ChildProcess alone(TACTILON, {}, options);
    ASSERT_TRUE(alone.started()) << alone.error();
    EXPECT_EQ(alone.wait(kPatience), 1);
    const std::string noDisplay = data.read("no-display.txt");
    EXPECT_NE(noDisplay.find(":0\\x0A[error] forged display"), std::string::npos) << noDisplay;
    out += noDisplay;
    for (const char* forged : {"[notice] forged", "[error] forged"})
        EXPECT_FALSE(aLineBegins(out, forged)) << forged << "\n" << out;
}
