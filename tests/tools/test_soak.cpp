// The soak run's bookkeeping: frames counted by fseq across their datagrams, the judgement of
// memory, frame rate and loss, and the data folder it hands the program.

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>

#include "FrameLedger.h"
#include "SoakData.h"
#include "SoakJudge.h"
#include "SoakPaths.h"
#include "TestSupport.h"

namespace {

// A datagram of frame fseq with that alive list and those sets.
struct Part {
    // The frame as the listener got it from this one datagram: its fseq and the blobs that the
    // datagram's set messages carried.
    touchquality::ReceivedFrame frame;
    // The session ids that the datagram's alive message listed, which the ledger gets beside the
    // frame.
    std::vector<int> alive;
};

// Each id in `sets` becomes one blob at the middle of the surface; the position plays no part in
// these counts.
Part part(int fseq, std::vector<int> alive, std::vector<int> sets) {
    Part p{{}, std::move(alive)};
    p.frame.fseq = fseq;
    for (int id : sets)
        p.frame.blobs.push_back({id, 0.5f, 0.5f});
    return p;
}

void add(soak::FrameLedger& ledger, const Part& p) {
    ledger.add(p.frame, p.alive);
}

} // namespace

// Traced: the distinct fseqs 1, 2, 3, 5 and 6 give received 5, and the highest, 6, gives sent 6.
// Fseq 4 never comes, so lost is 1. Fseq 3 lists 4, 5 and 6 as alive but sets only 4, so it is the
// one incomplete frame. Fseq 2 is whole, since its two datagrams together set all three ids.
// Touches 3 matches the ids 4, 5 and 6.
TEST(FrameLedgerTest, FramesAreCountedByFseqAcrossTheirDatagrams) {
    soak::FrameLedger ledger;
    add(ledger, part(1, {}, {}));
    add(ledger, part(2, {4, 5, 6}, {4, 5})); // a frame in two datagrams
    add(ledger, part(2, {4, 5, 6}, {6}));
    add(ledger, part(3, {4, 5, 6}, {4})); // its second datagram lost
    // frame 4 lost altogether
    add(ledger, part(5, {4}, {4}));
    add(ledger, part(5, {4}, {4}));          // a datagram twice in a row is one frame
    add(ledger, part(2, {4, 5, 6}, {4, 5})); // an old frame again
    // Refused frames are counted apart: the frame added after this call still counts as received.
    ledger.refuse();
    add(ledger, part(6, {4}, {4}));
    soak::FrameCounts c = ledger.counts();
    EXPECT_EQ(c.sent, 6);
    EXPECT_EQ(c.received, 5);
    EXPECT_EQ(c.lost, 1);
    EXPECT_EQ(c.incomplete, 1);
    EXPECT_EQ(c.repeated, 1);
    EXPECT_EQ(c.refused, 1);
    EXPECT_EQ(c.touches, 3);
}

// A ledger whose first frame is fseq 4 counts fseqs 1 to 3 as lost.
TEST(FrameLedgerTest, FramesBeforeTheFirstOneReceivedCountAsLost) {
    soak::FrameLedger ledger;
    add(ledger, part(4, {}, {}));
    EXPECT_EQ(ledger.counts().lost, 3);
}

namespace {

// A run of `seconds` sampled once a second: memory from `rss`, frames at `rate` a second.
std::vector<soak::Sample> run(int seconds, const std::function<int64_t(int)>& rss,
                              const std::function<double(int)>& rate) {
    // Frames received are summed from the start and truncated when stored. At 30 a second for 1200
    // s, the last sample says 36000, which is what whole(36000) reports.
    std::vector<soak::Sample> samples;
    double received = 0;
    for (int t = 1; t <= seconds; ++t) {
        received += rate(t);
        samples.push_back({double(t), rss(t), int64_t(received)});
    }
    return samples;
}

// Every frame sent was received. All other counts keep their defaults.
soak::FrameCounts whole(int64_t frames) {
    soak::FrameCounts c;
    c.sent = c.received = frames;
    return c;
}

// std::map::operator[] inserts false for a name that no check has, so a check that is absent reads
// as failed.
std::map<std::string, bool> verdicts(const soak::Judgement& j) {
    std::map<std::string, bool> out;
    for (const soak::Check& c : j.checks)
        out[c.name] = c.passed;
    return out;
}

} // namespace

// With 16 MiB, which is 16384 KiB: the step to 236000 rises 16000 KiB and passes, while the step
// to 237500 rises 17500 KiB and fails. The leak of 1024/60 KiB a second adds about 20480 KiB over
// 1200 s.
TEST(SoakJudgeTest, MemoryMayGrowDuringStartUpAndStayWithinTheToleranceAfter) {
    soak::Limits limits; // 10 s windows, 16 MiB
    limits.warmupSeconds = 30;
    auto steady = [](int) { return 30.0; };
    struct Case {
        const char* what;
        std::function<int64_t(int)> rss;
        bool flat;
    };
    const Case cases[] = {
        {"grows in start-up only", [](int t) { return t < 30 ? 100000 + t * 4000 : 220000 + t % 3 * 900; },
         true},
        {"a leak of 1 MiB a minute", [](int t) { return 220000 + t * 1024 / 60; }, false},
        {"a step within the tolerance", [](int t) { return t < 200 ? 220000 : 236000; }, true},
        {"a step beyond it", [](int t) { return t < 200 ? 220000 : 237500; }, false},
        {"a spike that goes", [](int t) { return t == 150 ? 400000 : 220000; }, true},
    };
    for (const Case& c : cases) {
        soak::Judgement j = soak::judge(run(1200, c.rss, steady), whole(36000), limits);
        EXPECT_EQ(verdicts(j)["memory flat"], c.flat) << c.what;
        EXPECT_EQ(j.passed(), c.flat) << c.what;
    }
    // The first case again, for its figures. At t = 1 the RSS is 100000 + 4000 = 104000. The
    // start-up peak, at t = 29, is 216000. After warm-up, 220000 + 2·900 = 221800 is the highest.
    soak::Judgement j = soak::judge(run(1200, cases[0].rss, steady), whole(36000), limits);
    EXPECT_EQ(j.figures.rssStartKiB, 104000);
    EXPECT_EQ(j.figures.rssMaxKiB, 221800);
}

TEST(SoakJudgeTest, TheFrameRateMustHoldAndNeverStop) {
    soak::Limits limits;
    limits.warmupSeconds = 30;
    auto flat = [](int) { return 220000; };
    struct Case {
        const char* what;
        std::function<double(int)> rate;
        bool holds;
    };
    // The slowing case falls from 30 to 30 − 1200/48 = 5 frames a second by its end, a sixth of
    // its start.
    const Case cases[] = {
        {"steady", [](int) { return 30.0; }, true},
        {"a loaded machine, slow all along", [](int) { return 9.0; }, true},
        {"slowing down to a sixth", [](int t) { return 30.0 - double(t) / 48; }, false},
        {"a dip in the middle", [](int t) { return t > 500 && t < 560 ? 12.0 : 30.0; }, true},
        {"a stall of ten seconds", [](int t) { return t > 500 && t <= 520 ? 0.0 : 30.0; }, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdicts(soak::judge(run(1200, flat, c.rate), whole(36000), limits))["frame rate holds"],
                  c.holds)
            << c.what;
}

TEST(SoakJudgeTest, LostOrIncompleteFramesAndShortRunsFail) {
    auto flat = [](int) { return 220000; };
    auto steady = [](int) { return 30.0; };
    soak::Limits ciRun;
    ciRun.warmupSeconds = 30;
    // `none` has all counts at their defaults, so it received nothing, and that too fails "every
    // frame received".
    soak::FrameCounts lost = whole(3000), incomplete = whole(3000), none;
    lost.received -= 1, lost.lost = 1;
    incomplete.incomplete = 1;
    for (const soak::FrameCounts& c : {lost, incomplete, none})
        EXPECT_FALSE(verdicts(soak::judge(run(120, flat, steady), c, ciRun))["every frame received"]);
    EXPECT_TRUE(soak::judge(run(120, flat, steady), whole(3000), ciRun).passed());
    // A 50 s run with 30 s of warm-up fails "long enough", while the 120 s run above passes.
    soak::Judgement brief = soak::judge(run(50, flat, steady), whole(1500), ciRun);
    EXPECT_FALSE(brief.passed());
    EXPECT_FALSE(verdicts(brief)["long enough"]);
}

TEST(SoakDataTest, TheCopySendsTuioToTheListenerAndKeepsEveryOtherSetting) {
    test::TempDir from, to;
    from.write("settings.xml", "<ofxImGuiParameter><Enable><Enable_TUIO_2D_Blob>false</Enable_TUIO_2D_Blob>"
                               "<Other>1</Other></Enable><TUIO><IP>10.0.0.9</IP><Port>3333</Port></TUIO>"
                               "<Blob_Tracker><Max_Blobs>9</Max_Blobs></Blob_Tracker></ofxImGuiParameter>");
    from.write("corners.xml", "<CORNERS/>");
    // prepareData answers "" when it made the folder, and a message when it could not.
    ASSERT_EQ(soak::prepareData(from.path(), to.file("data"), 40123), "");
    EXPECT_EQ(to.read("data/corners.xml"), "<CORNERS/>");
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(to.file("data/settings.xml").c_str()));
    // TiXmlHandle chains through missing elements without crashing. With the check below, a
    // missing element or empty text reads as "".
    TiXmlHandle root(doc.RootElement());
    auto text = [&](const char* group, const char* name) {
        TiXmlElement* e = root.FirstChild(group).FirstChild(name).ToElement();
        return std::string(e && e->GetText() ? e->GetText() : "");
    };
    // The copy switches TUIO on even though the source had it off.
    EXPECT_EQ(text("Enable", "Enable_TUIO_2D_Blob"), "true");
    EXPECT_EQ(text("Enable", "Other"), "1");
    EXPECT_EQ(text("TUIO", "IP"), "127.0.0.1");
    EXPECT_EQ(text("TUIO", "Port"), "40123");
    EXPECT_EQ(text("Blob_Tracker", "Max_Blobs"), "9");

    // Without a configuration, a settings file of these three alone.
    ASSERT_EQ(soak::prepareData("", to.file("bare"), 40124), "");
    EXPECT_NE(to.read("bare/settings.xml").find("<Port>40124</Port>"), std::string::npos);

    from.write("settings.xml", "<UnknownName/>");
    // A root element other than ofxImGuiParameter is refused with a message.
    EXPECT_NE(soak::prepareData(from.path(), to.file("foreign"), 1), "");
}

// Without --program and --data the soak takes the tactilon and the demo/ beside it, as in a
// copy installed into one folder, or else those in the folder above, as in the build tree.
TEST(SoakPathsTest, TheProgramAndTheDemoAreFoundBesideTheToolOrAboveIt) {
    test::TempDir top;
    const std::string tools = top.file("tools");
    top.write("tactilon", "");
    top.write("demo/settings.xml", "");
    top.write("tools/tactilon-soak", "");
    // Only tools/tactilon-soak is beside the tool so far, so the tactilon and the demo one folder
    // up are taken.
    EXPECT_EQ(soak::besideTheTool(tools, "tactilon"), top.file("tactilon")) << "the build tree";
    EXPECT_EQ(soak::besideTheTool(tools, "demo"), top.file("demo"));
    top.write("tools/tactilon", "");
    // Once a tactilon is in the tool's own folder, it is preferred to the one above.
    EXPECT_EQ(soak::besideTheTool(tools, "tactilon"), top.file("tools/tactilon")) << "an installed copy";
    EXPECT_EQ(soak::besideTheTool(tools, "nothing"), "");
    // An empty tool folder finds nothing, not something in the current folder.
    EXPECT_EQ(soak::besideTheTool("", "tactilon"), "");
    // The tool's folder is that of the running test binary, read through /proc/self/exe.
    EXPECT_EQ(soak::toolFolder(), std::filesystem::canonical("/proc/self/exe").parent_path().string());
}
