// The depth camera layer: how TACTILON_SENSOR chooses the sensor, frames due against the
// toolkit clock, the injected failures, the lifetime of frames, and the ground truth file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "FaultPlan.h"
#include "FrameSource.h"
#include "KinectObjects.h"
#include "KinectTestSupport.h"
#include "SensorChoice.h"
#include "SimulatedSensor.h"
#include "SpecialFiles.h"
#include "TestSupport.h"

using kinecttest::ScopedEnv;
using kinecttest::SensorChain;

namespace {

// Calls of one step, in order, and what the plan gives for each (no value: left alone).
struct PlanCase {
    const char* rules;
    kinect::Step step;
    // One entry for each successive call of next(step): the code that call returns, or nullopt
    // when the plan leaves it alone.
    std::vector<std::optional<int64_t>> calls;
};

class KinectLayerTest : public ::testing::Test {
protected:
    // Every test must release each object it acquired, because the layer's count of live objects
    // has to be zero when the test ends.
    void TearDown() override { EXPECT_EQ(kinect::liveObjects().total(), 0); }

    // At thirty frames a second, 1000 ms is exactly frame 30 (30 / 30 s), so each test starts with
    // that frame due.
    test::ManualClock clock{1000}; // frame 30 is due
    // Unsets the truth file variable for every test, so only tests that set it get a truth file;
    // the earlier value returns afterwards.
    ScopedEnv truth{"TACTILON_SENSOR_TRUTH", nullptr};
};

// Takes the latest frame and its depth values (empty when none was taken).
std::vector<uint16_t> latestDepth(IMultiSourceFrameReader* reader, HRESULT* result = nullptr) {
    IMultiSourceFrame* frame = nullptr;
    HRESULT hr = reader->AcquireLatestFrame(&frame);
    if (result)
        *result = hr;
    // On E_PENDING or a failure no frame is handed out, so nothing further is acquired and the
    // result is empty.
    if (!frame)
        return {};
    IDepthFrameReference* reference = nullptr;
    IDepthFrame* depth = nullptr;
    frame->get_DepthFrameReference(&reference);
    reference->AcquireFrame(&depth);
    UINT count = 0;
    UINT16* values = nullptr;
    depth->AccessUnderlyingBuffer(&count, &values);
    std::vector<uint16_t> copy = kinecttest::bufferValues(count, values);
    // The values are copied before any release, so the returned vector does not depend on the
    // frame. Objects are released in the reverse of the order they were acquired.
    depth->Release();
    reference->Release();
    frame->Release();
    return copy;
}

std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

// A trailing empty field is lost by getline, so it is added back. For example, "30,0.5,,,,,,," has
// 8 commas: getline yields 8 fields, and the added one makes the 9 that a row of a frame without
// tips needs.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        result.push_back(field);
    if (!line.empty() && line.back() == ',')
        result.push_back("");
    return result;
}

} // namespace

TEST(FaultPlanTest, RulesFailTheCallsOfTheirRange) {
    using kinect::Step;
    // 0x80004005 is 2147500037; taken as a signed 32-bit value it is 2147500037 - 4294967296 =
    // -2147467259, and this is what the hex rule must give.
    const int64_t hex = -2147467259;
    // A rule with no range fails every call. "@2" fails calls from the second one on, and "@2-3"
    // fails only calls 2 and 3. Rules joined by commas each apply to their own step, and a step
    // with no rule is left alone. depthsize and positive codes come back as plain values too.
    const PlanCase cases[] = {
        {"open:-5", Step::Open, {-5, -5, -5}},
        {"latest:-1@2", Step::Latest, {std::nullopt, -1, -1}},
        {"latest:-1@2-3", Step::Latest, {std::nullopt, -1, -1, std::nullopt}},
        {"open:0x80004005", Step::Open, {hex}},
        {"irframe:-1@1-1,depthframe:-2@2", Step::IrFrame, {-1, std::nullopt}},
        {"irframe:-1@1-1,depthframe:-2@2", Step::DepthFrame, {std::nullopt, -2}},
        {"depthsize:1000", Step::DepthSize, {1000}},
        {"depthframe:1", Step::DepthFrame, {1}},
        {"open:-5", Step::Reader, {std::nullopt}},
    };
    for (const PlanCase& c : cases) {
        std::string error;
        auto plan = kinect::FaultPlan::parse(c.rules, error);
        ASSERT_TRUE(plan) << c.rules << ": " << error;
        for (size_t i = 0; i < c.calls.size(); ++i)
            EXPECT_EQ(plan->next(c.step), c.calls[i]) << c.rules << ", call " << i + 1;
    }
}

TEST(FaultPlanTest, MalformedRulesAreRefusedWithAReason) {
    // Refused are: an empty plan, an unknown step, a missing or non-numeric code, a range starting
    // at 0 or running backwards, a trailing comma, a depth size of 217088 (512 × 424, a whole
    // frame) or -1, and a hex code wider than 32 bits.
    for (const char* rules :
         {"", "bogus:1", "open", "open:", "open:abc", "open:-1@0", "open:-1@3-2", "open:-1@x", "open:-1,",
          "depthsize:217088", "depthsize:-1", "open:0x1ffffffff"}) {
        std::string error;
        EXPECT_FALSE(kinect::FaultPlan::parse(rules, error)) << rules;
        EXPECT_FALSE(error.empty()) << rules;
    }
}

TEST(SensorChoiceTest, ValuesChooseTheSourceAndUnknownOnesRunWithoutASensor) {
    struct Case {
        const char* value;
        bool simulated, faults, error;
    };
    // Unset, empty and "synthetic" choose the simulated sensor, and "none" chooses no sensor;
    // neither logs anything. A "fail:" plan runs the simulated sensor with faults. Any other
    // value, including a bad plan or a change of case, logs one error and runs with neither.
    const Case cases[] = {
        {nullptr, true, false, false},         {"", true, false, false},
        {"synthetic", true, false, false},     {"none", false, false, false},
        {"fail:open:-1", true, true, false},   {"kinect2", false, false, true},
        {"fail:nonsense", false, false, true}, {"Synthetic", false, false, true},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        kinect::SensorChoice choice = kinect::chooseSensor(c.value);
        std::string shown = c.value ? c.value : "(unset)";
        EXPECT_EQ(choice.simulated, c.simulated) << shown;
        EXPECT_EQ(bool(choice.faults), c.faults) << shown;
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), c.error ? 1u : 0u) << shown;
        if (c.error) {
            EXPECT_EQ(errors[0].module, "kinect");
            // The one error names every accepted form, so the user can see what to write instead.
            for (const char* accepted : {"synthetic", "none", "fail:"})
                EXPECT_NE(errors[0].message.find(accepted), std::string::npos) << errors[0].message;
        }
    }
}

// A value of the environment is shown in its line with its line breaks and escapes as "\x0A"
// and "\x1B": a value cannot forge a console line of its own nor drive the terminal.
TEST(SensorChoiceTest, AValueWithALineBreakIsShownEscapedInItsOneLine) {
    const std::string forged = "x\n[error] kinect: forged\r\x1b[2J";
    // Line feed, carriage return and escape each become \x followed by two upper-case hex digits;
    // every other character is shown as it is.
    const std::string shown = "x\\x0A[error] kinect: forged\\x0D\\x1B[2J";
    const std::function<void()> choices[] = {
        [&] { kinect::chooseSensor(forged.c_str()); },
        [&] { kinect::chooseSensor(("fail:" + forged).c_str()); },
        [&] { kinect::choosePace(forged.c_str()); },
        [&] { kinect::chooseScene(forged.c_str()); },
    };
    for (const auto& choose : choices) {
        test::LogCapture log;
        choose();
        // None of the four forged values is accepted, so each chooser logs exactly one entry, and
        // the check runs on that entry.
        ASSERT_EQ(log.entries().size(), 1u);
        const std::string& message = log.entries()[0].message;
        EXPECT_EQ(message.find_first_of("\n\r\x1b"), std::string::npos) << message;
        // The escaped value must be followed directly by a quote, so the value is shown whole
        // between quotes.
        EXPECT_NE(message.find(shown + "\""), std::string::npos) << message;
    }
}

TEST(SceneSpanTest, TheLoadPhaseFollowsTheEmptyTableAndRepeatsWithoutEnd) {
    using kinect::sceneFrame;
    using kinect::SceneSpan;
    struct Case {
        int64_t sensor, scene;
    };
    // The empty table's 240 frames, then 1368 (45.6 s) to 1826 (60.87 s) of the loop again and again.
    for (Case c : {Case{0, 0}, Case{239, 239}, Case{240, 1368}, Case{698, 1826}, Case{699, 1368},
                   Case{240 + 459 * 1000 + 7, 1375}}) {
        // Sensor frames below 240 map to themselves. From 240 on, (n - 240) mod 459 is added to
        // 1368. So 698 gives 1368 + 458 = 1826, 699 wraps back to 1368, and 240 + 459 × 1000 + 7
        // gives 1375.
        EXPECT_EQ(sceneFrame(SceneSpan::LoadPhase, c.sensor), c.scene) << c.sensor;
        // The whole loop passes every sensor frame through unchanged, so the same cases check that
        // it never remaps.
        EXPECT_EQ(sceneFrame(SceneSpan::WholeLoop, c.sensor), c.sensor) << c.sensor;
    }
    auto touches = [](const kinect::FrameTruth& truth) {
        return std::count_if(truth.tips.begin(), truth.tips.end(),
                             [](const kinect::Fingertip& t) { return t.state == kinect::TipState::Touch; });
    };
    // The phase joins up: nothing touches at its first and last frames.
    kinect::SimulatedScene scene;
    EXPECT_EQ(touches(scene.truthAt(1368)), 0);
    EXPECT_EQ(touches(scene.truthAt(1826)), 0);

    // The source shows the scene's frame (53 s: all 48 touches down) under the sensor's own
    // number and time.
    auto held = kinect::makeSimulatedSource(SceneSpan::LoadPhase);
    auto whole = kinect::makeSimulatedSource();
    // Sensor frame 240 + 222 = 462 maps to scene frame 1368 + 222 = 1590 (53 s at 30 frames a
    // second). Its images must match the whole loop's frame 1590, while its truth keeps the
    // sensor's number 462 and time 462 / 30 s.
    auto a = held->frame(240 + 222), b = whole->frame(1590);
    EXPECT_EQ(a->depth, b->depth);
    EXPECT_EQ(a->infrared, b->infrared);
    EXPECT_EQ(touches(a->truth), 48);
    EXPECT_EQ(a->truth.frame, 462);
    EXPECT_DOUBLE_EQ(a->truth.sensorTime, 462 / 30.0);
}

// The simulated sensor's two settings by environment: what each value chooses, and whether it is
// a value that cannot be used, named with its variable in one error line.
TEST(SensorEnvironmentTest, EachVariableChoosesItsSettingAndNamesWhatItCannotUse) {
    using kinect::SceneSpan;
    using kinect::SensorPace;
    const char* const scene = "TACTILON_SENSOR_SCENE";
    const char* const pace = "TACTILON_SENSOR_PACE";
    auto choose = [&](const char* variable, const char* value) {
        // Compares pointers, not text: it only has to tell the two named constants apart.
        return variable == scene ? int(kinect::chooseScene(value)) : int(kinect::choosePace(value));
    };
    // Values must match exactly. "Load" and "Every" fall back to the defaults (the whole loop, the
    // clock) and log one error, while unset and empty take the defaults without a message.
    const struct {
        const char* variable;
        const char* value;
        int chosen;
        bool error;
    } cases[] = {{scene, nullptr, int(SceneSpan::WholeLoop), false},
                 {scene, "", int(SceneSpan::WholeLoop), false},
                 {scene, "load", int(SceneSpan::LoadPhase), false},
                 {scene, "Load", int(SceneSpan::WholeLoop), true},
                 {pace, nullptr, int(SensorPace::Clock), false},
                 {pace, "", int(SensorPace::Clock), false},
                 {pace, "clock", int(SensorPace::Clock), false},
                 {pace, "every", int(SensorPace::EveryFrame), false},
                 {pace, "Every", int(SensorPace::Clock), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.variable << (c.value ? std::string("=\"") + c.value + "\"" : " unset"));
        test::LogCapture log;
        EXPECT_EQ(choose(c.variable, c.value), c.chosen);
        auto errors = log.at(OF_LOG_ERROR);
        ASSERT_EQ(errors.size(), c.error ? 1u : 0u);
        if (c.error) {
            // The error must quote the variable and its value as NAME="value", so the user sees
            // which of the two variables was wrong.
            EXPECT_NE(errors[0].message.find(std::string(c.variable) + "=\"" + c.value + "\""),
                      std::string::npos)
                << errors[0].message;
        }
    }
}

// What the reader gets, call by call, under each pace. By the clock (the default) frames come
// thirty times a second: the newest one due, then nothing until the next is due, so a reader
// that polls late misses frames. Paced by the reader every frame comes in turn once it is due,
// so a reader that polls late gets the frame after its last one.
TEST_F(KinectLayerTest, EachPaceHandsOutItsFramesInItsOrderAndNothingBetween) {
    // Marks a call that must get no frame and E_PENDING.
    constexpr int64_t pending = -1;
    struct Call {
        int64_t millis; // the clock at the call
        int64_t frame;  // the frame it gets, or pending
    };
    std::vector<Call> everyFrame;
    for (int64_t n = 0; n <= 30; ++n) // at 1 s frames 0 to 30 are due
        everyFrame.push_back({1000, n});
    // After frame 30 nothing is left to hand out until frame 31 is due. At 2000 ms this pace gives
    // 32 and then 33, one per call, even though frame 60 is already due.
    everyFrame.insert(everyFrame.end(), {{1000, pending}, {1034, 31}, {2000, 32}, {2000, 33}});
    // By the clock: frame 30 at 1000 ms, then pending at 1000 and 1033 ms, frame 31 at 1034 ms,
    // and at 2000 ms a jump to frame 60 (2000 × 30 / 1000), skipping 32 to 59.
    const struct {
        const char* pace;
        std::vector<Call> calls;
    } cases[] = {
        // Frame 31 is due at 1033.3 ms.
        {nullptr, {{1000, 30}, {1000, pending}, {1033, pending}, {1034, 31}, {2000, 60}}},
        {"every", everyFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pace ? c.pace : "by the clock");
        // The previous case left the clock at 2000 ms. Resetting it before the sensor opens makes
        // each case start with frame 30 due; the every-frame pace still starts from frame 0.
        clock.setMillis(1000);
        ScopedEnv sensor("TACTILON_SENSOR", "synthetic");
        ScopedEnv pace("TACTILON_SENSOR_PACE", c.pace);
        SensorChain chain;
        ASSERT_EQ(chain.readerResult, S_OK);
        for (size_t i = 0; i < c.calls.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "call " << i << " at " << c.calls[i].millis << " ms");
            clock.setMillis(c.calls[i].millis);
            HRESULT hr = 0;
            const std::vector<uint16_t> depth = latestDepth(chain.reader, &hr);
            if (c.calls[i].frame == pending) {
                EXPECT_TRUE(depth.empty());
                EXPECT_EQ(hr, E_PENDING);
            } else {
                // Each frame is compared with a separate simulated sensor rendering the same frame
                // number. ASSERT stops the case at the first mismatch, so one wrong frame does not
                // flood the log.
                ASSERT_EQ(depth, kinecttest::simulatedFrame(c.calls[i].frame).depth);
                EXPECT_EQ(hr, S_OK);
            }
        }
    }
}

TEST_F(KinectLayerTest, NoFrameComesWithoutACameraOrBeforeOpenOrAfterClose) {
    {
        ScopedEnv sensor("TACTILON_SENSOR", "none");
        SensorChain chain;
        // With "none" every step of the chain succeeds, yet no frame comes, even as the clock
        // moves on by three seconds.
        ASSERT_EQ(chain.readerResult, S_OK);
        HRESULT hr = 0;
        for (int i = 0; i < 3; ++i, clock.advanceMillis(1000))
            EXPECT_TRUE(latestDepth(chain.reader, &hr).empty());
        // hr holds only the last call's result, which must still be E_PENDING after three seconds.
        EXPECT_EQ(hr, E_PENDING);
    }
    // Unset chooses the simulated sensor, and here its steps are taken by hand so the reader
    // exists before Open.
    ScopedEnv simulated("TACTILON_SENSOR", nullptr);
    IKinectSensor* sensor = nullptr;
    ASSERT_EQ(GetDefaultKinectSensor(&sensor), S_OK);
    IMultiSourceFrameReader* reader = nullptr;
    ASSERT_EQ(sensor->OpenMultiSourceFrameReader(FrameSourceTypes_Depth, &reader), S_OK);
    HRESULT hr = 0;
    // A reader opened before Open gets nothing, even though frame 30 is already due.
    EXPECT_TRUE(latestDepth(reader, &hr).empty());
    EXPECT_EQ(hr, E_PENDING);
    sensor->Open();
    EXPECT_FALSE(latestDepth(reader).empty());
    sensor->Close();
    // After Close, nothing comes, even with a new frame due a second later.
    clock.advanceMillis(1000);
    EXPECT_TRUE(latestDepth(reader, &hr).empty());
    EXPECT_EQ(hr, E_PENDING);
    reader->Release();
    sensor->Release();
}

TEST_F(KinectLayerTest, AFrameStaysReadableUntilItIsReleased) {
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    SensorChain chain;
    IMultiSourceFrame* frame = nullptr;
    // At 1000 ms this takes frame 30, which is what the held infrared buffer is compared with
    // below.
    ASSERT_EQ(chain.reader->AcquireLatestFrame(&frame), S_OK);
    IInfraredFrameReference* reference = nullptr;
    IInfraredFrame* infrared = nullptr;
    ASSERT_EQ(frame->get_InfraredFrameReference(&reference), S_OK);
    ASSERT_EQ(reference->AcquireFrame(&infrared), S_OK);
    reference->Release();
    // The multi-source frame and its reference are released first, so the infrared frame has to
    // stay valid on its own.
    frame->Release();
    // Later frames do not draw over a frame that is still held.
    clock.advanceMillis(100);
    // A later frame is taken while frame 30's infrared frame is still held.
    EXPECT_FALSE(latestDepth(chain.reader).empty());
    UINT count = 0;
    UINT16* values = nullptr;
    ASSERT_EQ(infrared->AccessUnderlyingBuffer(&count, &values), S_OK);
    EXPECT_EQ(count, UINT(kinecttest::kWidth * kinecttest::kHeight));
    EXPECT_EQ(kinecttest::bufferValues(count, values), kinecttest::simulatedFrame(30).infrared);
    // The layer counts the held infrared frame as live until its release, and TearDown then sees
    // zero.
    EXPECT_EQ(kinect::liveObjects().infraredFrames, 1);
    infrared->Release();
    EXPECT_EQ(kinect::liveObjects().infraredFrames, 0);
}

TEST_F(KinectLayerTest, EachStepFailsWithTheInjectedCodeAndHandsOutNothing) {
    // The step that fails, as the call that shows it: 0 GetDefaultKinectSensor, 1 Open,
    // 2 OpenMultiSourceFrameReader, 3 AcquireLatestFrame, 4 get_DepthFrameReference,
    // 5 depth AcquireFrame, 6 get_InfraredFrameReference, 7 infrared AcquireFrame,
    // 8 depth AccessUnderlyingBuffer, 9 infrared AccessUnderlyingBuffer.
    const std::pair<const char*, int> cases[] = {
        {"fail:sensor:-101", 0},   {"fail:open:-102", 1},     {"fail:reader:-103", 2},
        {"fail:latest:-104", 3},   {"fail:depthref:-105", 4}, {"fail:depthframe:-106", 5},
        {"fail:irref:-107", 6},    {"fail:irframe:-108", 7},  {"fail:depthbuffer:-109", 8},
        {"fail:irbuffer:-110", 9},
    };
    // Each case has one rule that fails one step with code -101 - step. The clock moves 100 ms per
    // case, so a new frame is due for each new chain.
    for (const auto& [rules, failing] : cases) {
        ScopedEnv sensor("TACTILON_SENSOR", rules);
        clock.advanceMillis(100);
        // Steps never reached keep result 0 (S_OK) and handed-out false.
        HRESULT results[10] = {};
        bool handedOut[10] = {};
        {
            SensorChain chain;
            results[0] = chain.sensorResult, handedOut[0] = chain.sensor;
            // Open hands out no object, so a success counts as handed out.
            results[1] = chain.openResult, handedOut[1] = results[1] == S_OK;
            results[2] = chain.readerResult, handedOut[2] = chain.reader;
            if (chain.reader) {
                IMultiSourceFrame* frame = nullptr;
                results[3] = chain.reader->AcquireLatestFrame(&frame), handedOut[3] = frame;
                IDepthFrameReference* depthRef = nullptr;
                IInfraredFrameReference* irRef = nullptr;
                IDepthFrame* depth = nullptr;
                IInfraredFrame* ir = nullptr;
                // A step is tried only if the one it depends on handed out an object. The depth
                // and infrared branches are independent, so a failure in one does not stop the
                // other.
                if (frame) {
                    results[4] = frame->get_DepthFrameReference(&depthRef), handedOut[4] = depthRef;
                    results[6] = frame->get_InfraredFrameReference(&irRef), handedOut[6] = irRef;
                }
                if (depthRef)
                    results[5] = depthRef->AcquireFrame(&depth), handedOut[5] = depth;
                if (irRef)
                    results[7] = irRef->AcquireFrame(&ir), handedOut[7] = ir;
                UINT count = 0;
                UINT16* values = nullptr;
                if (depth)
                    results[8] = depth->AccessUnderlyingBuffer(&count, &values), handedOut[8] = values;
                // Cleared so that the infrared check cannot see the depth buffer's pointer.
                values = nullptr;
                if (ir)
                    results[9] = ir->AccessUnderlyingBuffer(&count, &values), handedOut[9] = values;
                // Released in the reverse of the order acquired; the sensor and reader are
                // released by the chain's destructor when the block ends.
                for (IUnknown* object : std::initializer_list<IUnknown*>{depth, ir, depthRef, irRef, frame})
                    if (object)
                        object->Release();
            }
        }
        // Only steps up to the failing one are checked. Each earlier step must succeed and hand
        // something out. The failing one must return -101 - failing (for example -106 for step 5)
        // and hand out nothing.
        for (int step = 0; step <= failing; ++step) {
            EXPECT_EQ(results[step], step == failing ? -101 - failing : S_OK) << rules << ", step " << step;
            EXPECT_EQ(handedOut[step], step != failing) << rules << ", step " << step;
        }
    }
}

TEST_F(KinectLayerTest, ShortBuffersAndSuccessCodesAreInjected) {
    // Two rules: the depth buffer is cut to 1000 values, and depth AcquireFrame returns the
    // success code 1 while still handing out a frame.
    ScopedEnv sensor("TACTILON_SENSOR", "fail:depthsize:1000,depthframe:1");
    SensorChain chain;
    IMultiSourceFrame* frame = nullptr;
    ASSERT_EQ(chain.reader->AcquireLatestFrame(&frame), S_OK);
    IDepthFrameReference* reference = nullptr;
    IDepthFrame* depth = nullptr;
    ASSERT_EQ(frame->get_DepthFrameReference(&reference), S_OK);
    EXPECT_EQ(reference->AcquireFrame(&depth), 1);
    ASSERT_NE(depth, nullptr);
    UINT count = 0;
    UINT16* values = nullptr;
    EXPECT_EQ(depth->AccessUnderlyingBuffer(&count, &values), S_OK);
    std::vector<uint16_t> expected = kinecttest::simulatedFrame(30).depth;
    // The short buffer must hold the first 1000 values of frame 30's depth.
    expected.resize(1000);
    EXPECT_EQ(kinecttest::bufferValues(count, values), expected);
    depth->Release();
    reference->Release();
    frame->Release();
}

TEST_F(KinectLayerTest, TheTruthFileListsEveryFingertipOfEveryFrameTaken) {
    test::TempDir dir;
    ScopedEnv file("TACTILON_SENSOR_TRUTH", dir.file("truth.csv").c_str());
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    kinect::SimulatedScene scene;
    SensorChain chain;
    // Frames 30 (empty table), 330 (one touch), 700 (hovering tips).
    double before = kinect::monotonicSeconds();
    std::vector<int64_t> taken = {30, 330, 700};
    for (int64_t n : taken) {
        // n × 1000000 / 30 + 1 µs is just past the moment frame n is due. For example, 330 gives
        // 11000001 µs, so the frame taken is exactly n.
        clock.setMicros(uint64_t(n) * 1000000 / 30 + 1);
        ASSERT_FALSE(latestDepth(chain.reader).empty());
    }
    double after = kinect::monotonicSeconds();
    // Flushed per frame: all there while the sensor still runs.
    std::vector<std::string> rows = lines(dir.file("truth.csv"));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0], "frame,time,stroke,state,px,py,x,y,z");
    size_t row = 1;
    for (int64_t n : taken) {
        kinect::FrameTruth truth = scene.truthAt(n);
        // A frame with no tips still writes one row, its tip columns empty, so each frame has at
        // least one row.
        size_t count = std::max<size_t>(1, truth.tips.size());
        for (size_t k = 0; k < count; ++k, ++row) {
            ASSERT_LT(row, rows.size());
            std::vector<std::string> f = fields(rows[row]);
            ASSERT_EQ(f.size(), 9u) << rows[row];
            EXPECT_EQ(f[0], std::to_string(n));
            double time = std::stod(f[1]);
            // Times come from the monotonic clock, so each row's time lies between the readings
            // taken before and after; 1e-6 allows for rounding in the text.
            EXPECT_GE(time, before - 1e-6);
            EXPECT_LE(time, after + 1e-6);
            if (truth.tips.empty()) {
                for (size_t i = 2; i < 9; ++i)
                    EXPECT_EQ(f[i], "") << rows[row];
                continue;
            }
            const kinect::Fingertip& tip = truth.tips[k];
            bool touching = tip.state == kinect::TipState::Touch;
            // Only touches carry a stroke number; a hovering tip leaves that column empty.
            EXPECT_EQ(f[2], touching ? std::to_string(tip.stroke) : "");
            EXPECT_EQ(f[3], touching ? "touch" : "hover");
            const double values[] = {tip.pixel.x, tip.pixel.y, tip.camera.x, tip.camera.y, tip.camera.z};
            for (size_t i = 0; i < 5; ++i)
                EXPECT_NEAR(std::stod(f[4 + i]), values[i], i < 2 ? 1e-3 : 1e-6) << rows[row];
        }
    }
    // No extra rows: the file holds exactly the rows of the three frames taken.
    EXPECT_EQ(row, rows.size());
    // Confirms that the chosen frames give one tip and six tips, so the loop above covered the
    // empty, one-tip and several-tip cases.
    EXPECT_EQ(scene.truthAt(330).tips.size(), 1u);
    EXPECT_EQ(scene.truthAt(700).tips.size(), 6u);
}

TEST_F(KinectLayerTest, ATruthFileThatCannotBeWrittenIsReportedAndTheSensorRuns) {
    test::TempDir dir;
    // The directory does not exist, so the file cannot be opened; this is reported once, and
    // frames still come.
    ScopedEnv file("TACTILON_SENSOR_TRUTH", dir.file("missing/truth.csv").c_str());
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    test::LogCapture log;
    SensorChain chain;
    EXPECT_EQ(log.count(OF_LOG_ERROR, "kinect"), 1u);
    EXPECT_FALSE(latestDepth(chain.reader).empty());
}

TEST_F(KinectLayerTest, ATruthFifoThatNoProcessReadsIsRefusedAtOnceAndTheSensorRuns) {
    test::TempDir dir;
    const std::string fifo = dir.file("truth.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ScopedEnv file("TACTILON_SENSOR_TRUTH", fifo.c_str());
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    test::LogCapture log;
    test::FifoWaitBreaker breaker(fifo);
    SensorChain chain;
    EXPECT_FALSE(breaker.hadToBreak()) << "start-up does not wait for a reader";
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "kinect",
                             "cannot write the ground truth to \"" + fifo + "\" (a FIFO that no process reads)"));
    EXPECT_FALSE(latestDepth(chain.reader).empty());
}

TEST_F(KinectLayerTest, ATruthFifoWithAReaderGetsWholeLines) {
    test::TempDir dir;
    const std::string fifo = dir.file("truth.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end without blocking gives the FIFO a reader, so the sensor's write end can
    // open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ScopedEnv file("TACTILON_SENSOR_TRUTH", fifo.c_str());
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    test::LogCapture log;
    {
        // The chain lives only in this block, so the sensor is released before the FIFO is read.
        SensorChain chain;
        clock.setMicros(330 * 1000000 / 30 + 1);
        ASSERT_FALSE(latestDepth(chain.reader).empty());
    }
    std::string text(4096, '\0');
    const ssize_t n = ::read(reader, text.data(), text.size());
    ::close(reader);
    ASSERT_GT(n, 0);
    text.resize(size_t(n));
    // rfind(..., 0) == 0 checks that the text starts with the header line followed by a row of
    // frame 330.
    EXPECT_EQ(text.rfind("frame,time,stroke,state,px,py,x,y,z\n330,", 0), 0u) << text;
    // The text must end at a line break, so no partial line is written.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(KinectLayerTest, AFailedTruthWriteIsReportedOnceAndTheSensorRuns) {
    // Writes to /dev/full fail with ENOSPC, while opening it succeeds.
    ScopedEnv file("TACTILON_SENSOR_TRUTH", "/dev/full");
    ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    test::LogCapture log;
    SensorChain chain;
    for (int64_t n : {30, 31, 32}) {
        clock.setMicros(uint64_t(n) * 1000000 / 30 + 1);
        ASSERT_FALSE(latestDepth(chain.reader).empty());
    }
    // Three frames give three failed writes, yet only the first is reported.
    ASSERT_EQ(log.count(OF_LOG_ERROR, "kinect"), 1u);
    EXPECT_EQ(log.entries()[0].message, "couldn't write the ground truth to \"/dev/full\" (" +
                                            std::string(std::strerror(ENOSPC)) +
                                            "); lines from here on may be missing");
}

TEST_F(KinectLayerTest, AnUnknownSensorIsNamedOnceAndBehavesAsNone) {
    // An unknown value: every step succeeds and no frame comes, as with "none", and one error
    // names the value.
    ScopedEnv sensor("TACTILON_SENSOR", "kinect-v2");
    test::LogCapture log;
    SensorChain chain;
    EXPECT_EQ(chain.sensorResult, S_OK);
    EXPECT_EQ(chain.openResult, S_OK);
    EXPECT_EQ(chain.readerResult, S_OK);
    HRESULT hr = 0;
    EXPECT_TRUE(latestDepth(chain.reader, &hr).empty());
    EXPECT_EQ(hr, E_PENDING);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "kinect"), 1u);
}
