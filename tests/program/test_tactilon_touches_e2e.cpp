// The whole system on the simulated table: the real tactilon, with the demo's configuration
// in a data folder of the test's own, on an X server of its own, sending TUIO to a free port
// of this test and writing the sensor's ground truth beside it. One loop of the scripted
// scene (62 s of the program's clock) is judged with the touch-quality rules: every
// touch-down found within two of the frames the program took, no touch reported where no
// fingertip touches (hovering ones and the palms included), each within 6 output pixels of
// its fingertip's contact point, and one identifier per stroke.
//
// The sensor hands out every frame of the scene in turn (TACTILON_SENSOR_PACE=every), at most
// 30 a second: a program slowed down by a busy machine sees the scene slowed down too, with
// the fingertips moving as far between two of its frames as at full speed, instead of
// skipping frames and seeing them jump. Every rule counts frames taken, never time. The end
// is the scene's: listening stops once the program has taken a frame past the loop's last
// touch, however long that takes; only a program that stops taking frames fails for time.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "SimulatedScene.h"
#include "TactilonProgram.h"
#include "TestSupport.h"
#include "TouchMetrics.h"
#include "TruthFile.h"
#include "TuioCapture.h"

namespace {

namespace fs = std::filesystem;

// The loop's last lift-off is at 59.9 s and its last hand has left by 60.9 s.
constexpr long kLastFrame = long(61.0 * 30);
// How long the program may take to start and then to take each further frame: the loop takes
// 61 s at full speed, and half an hour at one frame a second.
constexpr double kPatienceSeconds = 120;
// Touches farther than this from every touching fingertip count as false.
constexpr double kMatchRadius = 6;

// The demo folder's files, with the TUIO port in "settings.xml" set to `port`.
void copyDemo(const test::TempDir& data, int port) {
    for (const fs::directory_entry& file : fs::directory_iterator(TACTILON_DEMO))
        fs::copy_file(file.path(), data.file(file.path().filename().string()));
    TiXmlDocument settings(data.file("settings.xml"));
    ASSERT_TRUE(settings.LoadFile()) << "the demo's settings.xml";
    TiXmlElement* tuio = settings.RootElement() ? settings.RootElement()->FirstChildElement("TUIO") : nullptr;
    TiXmlElement* element = tuio ? tuio->FirstChildElement("Port") : nullptr;
    ASSERT_NE(element, nullptr) << "the demo's settings.xml names the TUIO port";
    element->Clear();
    element->LinkEndChild(new TiXmlText(std::to_string(port)));
    if (int fps = test::testFrameRateLimit()) {
        auto* limit = new TiXmlElement("fps_limitation");
        limit->LinkEndChild(new TiXmlText(std::to_string(fps)));
        settings.RootElement()->LinkEndChild(limit);
    }
    ASSERT_TRUE(settings.SaveFile());
}

// The sensor's frame counter in the last complete row of the truth file; -1 before any.
long lastTruthFrame(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return -1;
    std::streamoff size = in.tellg();
    std::streamoff from = std::max<std::streamoff>(0, size - 4096);
    in.seekg(from);
    std::string tail(size_t(size - from), '\0');
    in.read(tail.data(), std::streamsize(tail.size()));
    size_t end = tail.rfind('\n');
    if (end == std::string::npos || end == 0)
        return -1;
    size_t begin = tail.rfind('\n', end - 1);
    std::string row = tail.substr(begin == std::string::npos ? 0 : begin + 1, end);
    char* stop = nullptr;
    long frame = std::strtol(row.c_str(), &stop, 10);
    return stop == row.c_str() ? -1 : frame;
}

// The report's first incidents: enough to see what went wrong, not thousands of lines.
std::string firstIncidents(const touchquality::TouchReport& report) {
    constexpr size_t kShown = 40;
    std::istringstream all(touchquality::formatIncidents(report));
    std::string text, line;
    for (size_t n = 0; n < kShown && std::getline(all, line); ++n)
        text += line + "\n";
    if (report.incidents.size() > kShown)
        text += "... and " + std::to_string(report.incidents.size() - kShown) + " more\n";
    return text;
}

} // namespace

TEST(TactilonOnTheSimulatedTable, FindsEveryTouchOfALoopAndNothingElse) {
    test::TempDir data;
    touchquality::TuioListener listener(0);
    ASSERT_TRUE(listener.isOpen()) << listener.error();
    copyDemo(data, listener.port());
    if (HasFatalFailure())
        return;
    const std::string truthFile = data.file("truth.csv");
    test::TactilonProgram program(data, {"TACTILON_SENSOR=synthetic", "TACTILON_SENSOR_PACE=every",
                                           "TACTILON_SENSOR_TRUTH=" + truthFile});
    ASSERT_TRUE(program.started()) << program.whyNotStarted();

    touchquality::TuioFrameAssembler frames;
    size_t refused = 0;
    bool ended = false;
    long taken = -1; // the last frame the program took
    for (double until = touchquality::monotonicSeconds() + kPatienceSeconds;
         touchquality::monotonicSeconds() < until;) {
        std::string error;
        for (const touchquality::Datagram& d : listener.receive(100))
            if (!frames.add(d, error))
                ++refused;
        if (program.hasEnded()) {
            ended = true;
            break;
        }
        if (long last = lastTruthFrame(truthFile); last > taken) {
            taken = last;
            until = touchquality::monotonicSeconds() + kPatienceSeconds;
        }
        if (taken >= kLastFrame)
            break;
    }
    ASSERT_FALSE(ended) << "tactilon ended by itself:\n" << data.read("stdout.txt");
    EXPECT_EQ(program.terminate(), 0) << data.read("stdout.txt");
    EXPECT_EQ(refused, 0u) << "datagrams that are no 2Dblb frame";
    ASSERT_GE(lastTruthFrame(truthFile), kLastFrame) << "the program stopped taking frames at " << taken;

    std::vector<touchquality::TruthFrame> truth;
    std::string error;
    ASSERT_TRUE(touchquality::readTruthFile(truthFile, truth, error)) << error;
    touchquality::OutputMapping mapping;
    std::string notes;
    ASSERT_TRUE(touchquality::loadOutputMapping(data.path(), mapping, notes, error)) << error;
    touchquality::MetricsOptions options;
    options.matchRadius = kMatchRadius;
    touchquality::TouchReport report = touchquality::evaluate(truth, frames.frames(), mapping, options);

    kinect::SimulatedScene scene;
    EXPECT_EQ(report.touchDowns, size_t(scene.strokesPerLoop())) << "every stroke of the loop judged";
    EXPECT_EQ(report.foundInTime, report.touchDowns) << "every touch-down found within 2 frames";
    EXPECT_EQ(report.falseOnHover, 0u) << "no hovering fingertip reported";
    EXPECT_EQ(report.falseTouches, 0u)
        << "every touch within " << kMatchRadius << " output pixels of a touching fingertip";
    EXPECT_EQ(report.idSwitches, 0u) << "one identifier per stroke";
    EXPECT_EQ(report.strokesKeptId, report.strokes);
    if (HasFailure())
        std::fprintf(stderr, "%s%s", touchquality::formatReport(report).c_str(),
                     firstIncidents(report).c_str());
}
