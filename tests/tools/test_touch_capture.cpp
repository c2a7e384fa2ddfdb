// What the touch-quality tool receives: the tracking application's own TUIO sender decoded
// through oscpack, frames shared out among several datagrams put back together, refused
// datagrams; and the tool itself, run as a program against a truth file and live bundles.

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "TouchMetrics.h"
#include "TuioCapture.h"
#include "TuioFrames.h"
#include "qvTUIO.h"

using namespace touchquality;
using tuiotest::blobAt;

namespace {

// A TUIO sender of the tracking application pointed at a listener, for a 384 x 480 image.
struct Link {
    TuioListener listener{0};
    qvTUIO tuio;
    Link() {
        tuio.portText = std::to_string(listener.port());
        tuio.setSize(384, 480);
        tuio.setup();
    }
    // Sends one frame and assembles what arrived.
    std::vector<touchquality::ReceivedFrame> send(const std::map<int, qvBlob>& blobs,
                                                  size_t* datagrams = nullptr) {
        double before = monotonicSeconds();
        tuio.send2Dblb(blobs);
        std::vector<Datagram> received = listener.receive(3000);
        TuioFrameAssembler assembler;
        for (const Datagram& d : received) {
            EXPECT_GE(d.arrival, before);
            EXPECT_LE(d.arrival, monotonicSeconds());
            std::string error;
            EXPECT_TRUE(assembler.add(d, error)) << error;
        }
        if (datagrams)
            *datagrams = received.size();
        return assembler.frames();
    }
};

} // namespace

TEST(TuioCapture, DecodesTheTrackingApplicationsFrames) {
    Link link;
    ASSERT_TRUE(link.listener.isOpen()) << link.listener.error();
    auto frames = link.send({{201, blobAt(201, 96, 120)}, {205, blobAt(205, 288, 360)}});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fseq, 1);
    ASSERT_EQ(frames[0].blobs.size(), 2u);
    EXPECT_EQ(frames[0].blobs[0].id, 201);
    EXPECT_FLOAT_EQ(frames[0].blobs[0].x, 0.25f);
    EXPECT_FLOAT_EQ(frames[0].blobs[0].y, 0.25f);
    EXPECT_EQ(frames[0].blobs[1].id, 205);
    EXPECT_FLOAT_EQ(frames[0].blobs[1].y, 0.75f);

    frames = link.send({});
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].fseq, 2);
    EXPECT_TRUE(frames[0].blobs.empty());
}

// A frame too large for one datagram comes in several with the same fseq: one frame again.
TEST(TuioCapture, PutsAFrameSharedOutAmongDatagramsTogether) {
    Link link;
    std::map<int, qvBlob> many;
    for (int i = 0; i < 300; ++i)
        many[200 + i] = blobAt(200 + i, 10 + float(i), 20 + float(i % 7));
    size_t datagrams = 0;
    auto frames = link.send(many, &datagrams);
    EXPECT_GT(datagrams, 1u);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].blobs.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(frames[0].blobs[size_t(i)].id, 200 + i);
}

TEST(TuioCapture, RefusesDatagramsThatAreNoTuioFrame) {
    // "/tuio/2Dobj" with an fseq only, and a bundle cut short.
    const char other[] = "/tuio/2Dobj\0,si\0fseq\0\0\0\0\0\0\0\x01";
    const char cut[] = "#bundle\0\0\0\0\0\0\0\0\x01\0\0\0\x40/tuio";
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"text", "hello there", "not a TUIO frame"},
        {"nothing", "", "not a TUIO frame"},
        {"another profile", std::string(other, sizeof(other) - 1), "no \"fseq\" of /tuio/2Dblb"},
        {"a bundle cut short", std::string(cut, sizeof(cut) - 1), "not a TUIO frame"},
    };
    for (const Case& c : cases) {
        touchquality::ReceivedFrame frame;
        std::string error;
        EXPECT_FALSE(decodeTuioDatagram(c.bytes.data(), c.bytes.size(), 1, frame, error)) << c.what;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
    }
}

namespace {

// The tool as a child process, its standard output and error in files of the test's own.
class Tool {
public:
    explicit Tool(const std::vector<std::string>& args) {
        test::ChildOptions options;
        options.output = streams.file("output.txt");
        options.errors = streams.file("errors.txt");
        process = std::make_unique<test::ChildProcess>(TACTILON_TOUCH_QUALITY, args, options);
    }
    bool started() const { return process->started(); }
    // The port from its "listening on 127.0.0.1:PORT" line, or 0 when it ends or stays
    // silent instead.
    int listeningPort() {
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             std::chrono::steady_clock::now() < until;) {
            std::string seen = streams.read("errors.txt");
            int port = 0;
            if (seen.find('\n') != std::string::npos)
                return std::sscanf(seen.c_str(), "listening on 127.0.0.1:%d", &port) == 1 ? port : 0;
            if (process->hasEnded())
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }
    // Stops it as Ctrl-C would; its exit status and standard output.
    int stop(std::string& output) {
        process->signal(SIGINT);
        return finish(output);
    }
    // Halts it (SIGSTOP) and waits until it stands still: whatever is sent to it now waits in
    // its socket's queue.
    bool halt() {
        process->signal(SIGSTOP);
        siginfo_t info{};
        return waitid(P_PID, process->id(), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
               info.si_code == CLD_STOPPED;
    }
    // Ctrl-C while it is halted, then lets it go on: it sees the stop before it reads again.
    int stopHalted(std::string& output) {
        process->signal(SIGINT);
        process->signal(SIGCONT);
        return finish(output);
    }
    // Waits for its end; its exit status and standard output (and error, when asked).
    int finish(std::string& output, std::string* errors = nullptr) {
        int status = process->wait();
        output = streams.read("output.txt");
        if (errors)
            *errors = streams.read("errors.txt");
        return status;
    }

private:
    test::TempDir streams;
    std::unique_ptr<test::ChildProcess> process;
};

// The tool listening on a free port, with a truth file and a data folder of the test's own;
// the port is 0 when it does not listen.
struct ListeningTool {
    test::TempDir data;
    std::string truthPath = data.file("truth.csv");
    Tool tool{{"--port", "0", "--truth", truthPath, "--data", data.path()}};
    int port = tool.listeningPort();
};

// A fingertip touching at raw pixel (250, 200): each frame its truth line, then its blob sent
// by the tracking application's sender where the default control points put it, `offset`
// output pixels to the right.
class Fingertip {
public:
    Fingertip(const std::string& truthPath, int port, double offset) : truth(truthPath) {
        OutputMapping mapping;
        std::string notes, error;
        EXPECT_TRUE(loadOutputMapping("", mapping, notes, error)) << error;
        at = mapping.cameraToOutput(250, 200);
        at.x += offset;
        tuio.portText = std::to_string(port);
        tuio.setSize(float(mapping.width), float(mapping.height));
        tuio.setup();
        truth << "frame,time,stroke,state,px,py,x,y,z\n";
    }
    void frame(int k) {
        truth << k << ',' << std::fixed << monotonicSeconds() << ",4,touch,250,200,0,0,-1\n" << std::flush;
        tuio.send2Dblb({{200, blobAt(200, float(at.x), float(at.y))}});
    }

private:
    std::ofstream truth;
    qvTUIO tuio;
    cv::Point2d at;
};

} // namespace

// The tool measures a touch sent by the tracking application's sender while it listens.
TEST(TouchQualityTool, MeasuresWhatArrivesAgainstTheTruthFile) {
    ListeningTool listening;
    Tool& tool = listening.tool;
    ASSERT_GT(listening.port, 0);

    // Twenty frames, one pixel off.
    Fingertip fingertip(listening.truthPath, listening.port, 1);
    for (int k = 0; k < 20; ++k) {
        fingertip.frame(k);
        // Frames some time apart, as a camera's are: each bundle arrives before the next
        // frame is taken.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::string output;
    EXPECT_EQ(tool.stop(output), 0) << output;
    EXPECT_NE(output.find("output 384 x 480, Flip H on, Flip V off"), std::string::npos) << output;
    EXPECT_NE(output.find("1 of 1 touch-downs found within 2 frames"), std::string::npos) << output;
    EXPECT_NE(output.find("mean 1.00 px"), std::string::npos) << output;
    EXPECT_NE(output.find("1 of 1 strokes kept one identifier; 0 switches"), std::string::npos) << output;
}

namespace {

// The bytes waiting in the queue of the UDP socket on 127.0.0.1:port (/proc/net/udp); -1 when
// there is no such socket.
long queuedBytes(int port) {
    char address[32];
    std::snprintf(address, sizeof address, "0100007F:%04X", port);
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line); // the header
    while (std::getline(table, line)) {
        char local[64] = {};
        unsigned long sending = 0, waiting = 0;
        if (std::sscanf(line.c_str(), " %*d: %63s %*s %*x %lx:%lx", local, &sending, &waiting) == 3 &&
            address == std::string(local))
            return long(waiting);
    }
    return -1;
}

// Waits until the queue of that socket holds more than `bytes`.
bool queueGrows(int port, long bytes) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(1)))
        if (queuedBytes(port) > bytes)
            return true;
    return false;
}

} // namespace

// Frames that have arrived but are not read yet when Ctrl-C comes are measured too: the tool
// is halted while they arrive, so they all wait in its socket when it sees the stop.
TEST(TouchQualityTool, MeasuresTheFramesStillQueuedAtCtrlC) {
    ListeningTool listening;
    Tool& tool = listening.tool;
    ASSERT_GT(listening.port, 0);
    ASSERT_TRUE(tool.halt());

    Fingertip fingertip(listening.truthPath, listening.port, 0);
    for (int k = 0; k < 20; ++k) {
        const long queued = queuedBytes(listening.port);
        ASSERT_GE(queued, 0) << "the tool's socket";
        fingertip.frame(k);
        ASSERT_TRUE(queueGrows(listening.port, queued)) << "bundle " << k << " waits for the tool";
    }
    std::string output;
    EXPECT_EQ(tool.stopHalted(output), 0) << output;
    EXPECT_NE(output.find("judged           20 of 20 TUIO frames"), std::string::npos) << output;
    EXPECT_NE(output.find("1 of 1 touch-downs found within 2 frames"), std::string::npos) << output;
}

TEST(TouchQualityTool, SaysWhatItCannotUse) {
    test::TempDir data;
    data.write("corners.xml", "<CORNERS><SRC><PT/></SRC><DST><PT/></DST></CORNERS>");
    data.write("truth.csv", "frame,time,stroke,state,px,py,x,y,z\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    } cases[] = {
        {{"--truth", data.file("truth.csv"), "--data", data.path()}, 2, "corners.xml holds 1 source"},
        {{"--truth", data.file("truth.csv"), "--port", "70000"}, 2, "usage:"},
        {{"--truth", data.file("truth.csv"), "--port", "0", "--seconds", "0.2"}, 1, "no TUIO frame arrived"},
        {{"--truth", data.file("missing.csv"), "--port", "0", "--seconds", "0.2"}, 2, "cannot read"},
    };
    for (const Case& c : cases) {
        Tool tool(c.args);
        ASSERT_TRUE(tool.started());
        std::string output, errors;
        EXPECT_EQ(tool.finish(output, &errors), c.status) << errors;
        EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    }
}
