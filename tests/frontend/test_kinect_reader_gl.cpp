// The front end's camera reader against the depth camera layer's injected failures: its
// console lines, what a failed or partial update leaves, its textures and what it holds.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "GLTestContext.h"
#include "KinectObjects.h"
#include "KinectReader.h"
#include "KinectTestSupport.h"
#include "TestSupport.h"

using kinecttest::ScopedEnv;

namespace {

constexpr int64_t kFirstFrame = 30; // due at the clock's start, 1 s

// Sensor objects that do what a test says, for what the simulated sensor never does. The
// test owns them: releasing one only drops a count.
template <class Interface> struct Fake : Interface {
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};

// A multi-source frame whose reference calls succeed without handing out a reference.
struct FrameWithoutReferences : Fake<IMultiSourceFrame> {
    HRESULT get_DepthFrameReference(IDepthFrameReference** out) override { return *out = nullptr, S_OK; }
    HRESULT get_InfraredFrameReference(IInfraredFrameReference** out) override {
        return *out = nullptr, S_OK;
    }
};

struct FakeReader : Fake<IMultiSourceFrameReader> {
    std::function<HRESULT(IMultiSourceFrame**)> latest;
    HRESULT AcquireLatestFrame(IMultiSourceFrame** out) override { return latest(out); }
};

class KinectReaderTest : public test::GLTest {
protected:
    void SetUp() override {
        test::GLTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ofDisableArbTex(); // as the front end's set-up does
    }
    void TearDown() override {
        reader.reset();
        EXPECT_EQ(kinect::liveObjects().total(), 0) << "the reader left sensor objects behind";
        ofEnableArbTex();
        test::GLTest::TearDown();
    }

    // A new reader opened under TACTILON_SENSOR = value; what the opening printed.
    std::string open(const char* value) {
        ScopedEnv sensor("TACTILON_SENSOR", value);
        reader = std::make_unique<KinectReader>();
        return printed([&] { reader->open(); });
    }
    // One update with the clock at frame n (between frames for a fraction); what it printed.
    std::string updateAt(double n) {
        clock.setMicros(uint64_t(n * 1000000 / 30) + 1);
        return printed([&] { reader->update(); });
    }
    // The reader polls `fake` instead of the sensor's own frame reader, which it lets go of.
    void pollFake() {
        reader->m_pMultiSourceFrameReader->Release();
        reader->m_pMultiSourceFrameReader = &fake;
    }
    static std::string printed(const std::function<void()>& call) {
        ::testing::internal::CaptureStdout();
        call();
        return ::testing::internal::GetCapturedStdout();
    }
    static std::vector<uint16_t> values(const ofShortPixels& pixels) {
        return std::vector<uint16_t>(pixels.getData(), pixels.getData() + pixels.size());
    }
    // What the GL itself holds, not what the texture object recorded.
    static GLint storedFormat(const ofTexture& texture) {
        GLint format = 0;
        glBindTexture(GL_TEXTURE_2D, texture.getTextureData().textureID);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glBindTexture(GL_TEXTURE_2D, 0);
        return format;
    }
    static std::vector<uint16_t> readBack(const ofTexture& texture) {
        ofShortPixels pixels;
        EXPECT_TRUE(texture.readToPixels(pixels));
        return values(pixels);
    }

    test::ManualClock clock{1000};
    ScopedEnv truth{"TACTILON_SENSOR_TRUTH", nullptr};
    FakeReader fake;
    FrameWithoutReferences frameWithoutReferences;
    std::unique_ptr<KinectReader> reader;
};

} // namespace

TEST_F(KinectReaderTest, AFailedOpenPrintsTheCallAndItsSignedCodeAndLeavesTheReaderIdle) {
    struct Case {
        const char* sensor;
        const char* line;
        bool sensorHeld;
    };
    const Case cases[] = {
        {"fail:sensor:-2147467259", "error: code = -2147467259, GetDefaultKinectSensor(&m_pKinectSensor)\n",
         false},
        {"fail:open:0x80070005", "error: code = -2147024891, m_pKinectSensor->Open()\n", true},
        {"fail:reader:-1",
         "error: code = -1, m_pKinectSensor->OpenMultiSourceFrameReader( "
         "FrameSourceTypes::FrameSourceTypes_Depth | "
         "FrameSourceTypes::FrameSourceTypes_Infrared , &m_pMultiSourceFrameReader)\n",
         true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(open(c.sensor), c.line);
        EXPECT_EQ(reader->m_pKinectSensor != nullptr, c.sensorHeld) << c.sensor;
        EXPECT_EQ(reader->m_pMultiSourceFrameReader, nullptr);
        EXPECT_EQ(updateAt(kFirstFrame + 10), "");
        EXPECT_FALSE(reader->irTexture.isAllocated());
        EXPECT_FALSE(reader->depthTexture.isAllocated());
        EXPECT_FALSE(reader->depthPixels.isAllocated());
        reader.reset();
        EXPECT_EQ(kinect::liveObjects().total(), 0) << c.sensor;
    }
    EXPECT_GL_OK();
}

TEST_F(KinectReaderTest, TheFirstFrameAllocatesSixteenBitTexturesLaterOnesOnlyUpload) {
    EXPECT_EQ(open("synthetic"), "");
    EXPECT_EQ(updateAt(kFirstFrame), "");
    kinecttest::Frame first = kinecttest::simulatedFrame(kFirstFrame);
    EXPECT_EQ(values(reader->depthPixels), first.depth);
    EXPECT_EQ(values(reader->irPixels), first.infrared);
    for (ofTexture* texture : {&reader->depthTexture, &reader->irTexture}) {
        ASSERT_TRUE(texture->isAllocated());
        EXPECT_EQ(texture->getWidth(), 512);
        EXPECT_EQ(texture->getHeight(), 424);
        EXPECT_EQ(texture->getTextureData().textureTarget, GLenum(GL_TEXTURE_2D));
        EXPECT_EQ(storedFormat(*texture), GL_R16);
    }
    EXPECT_EQ(reader->depthPixels.getNumChannels(), 1u);
    EXPECT_EQ(readBack(reader->depthTexture), first.depth);
    GLuint depthId = reader->depthTexture.getTextureData().textureID;
    GLuint irId = reader->irTexture.getTextureData().textureID;

    EXPECT_EQ(updateAt(kFirstFrame + 1), "");
    kinecttest::Frame second = kinecttest::simulatedFrame(kFirstFrame + 1);
    EXPECT_EQ(reader->depthTexture.getTextureData().textureID, depthId);
    EXPECT_EQ(reader->irTexture.getTextureData().textureID, irId);
    EXPECT_EQ(readBack(reader->depthTexture), second.depth);
    EXPECT_EQ(readBack(reader->irTexture), second.infrared);
    EXPECT_GL_OK();
}

TEST_F(KinectReaderTest, ADepthOfZeroStaysZeroInPixelsAndTexture) {
    open("synthetic");
    updateAt(kFirstFrame);
    std::vector<uint16_t> pixels = values(reader->depthPixels), texture = readBack(reader->depthTexture);
    long zeros = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == 0) {
            ++zeros;
            ASSERT_EQ(texture[i], 0) << "pixel " << i;
        }
    EXPECT_GT(zeros, 50); // dropouts on the table, holes on the floor and at the table's edge
    EXPECT_EQ(texture, pixels);
}

TEST_F(KinectReaderTest, AFailedOrPendingAcquisitionChangesNothingAndPrintsNothing) {
    open("fail:latest:-2147467259@2-2");
    updateAt(kFirstFrame);
    std::vector<uint16_t> depth = values(reader->depthPixels), ir = values(reader->irPixels);
    EXPECT_EQ(updateAt(kFirstFrame), "");     // pending: no new frame yet
    EXPECT_EQ(updateAt(kFirstFrame + 1), ""); // fails
    EXPECT_EQ(values(reader->depthPixels), depth);
    EXPECT_EQ(values(reader->irPixels), ir);
    EXPECT_EQ(readBack(reader->depthTexture), depth);
    EXPECT_EQ(readBack(reader->irTexture), ir);
    EXPECT_EQ(reader->pMultiSourceFrame, nullptr);
    updateAt(kFirstFrame + 2);
    EXPECT_EQ(values(reader->depthPixels), kinecttest::simulatedFrame(kFirstFrame + 2).depth);
}

TEST_F(KinectReaderTest, EachStreamIsTakenOnItsOwnAsFarAsTheUpdateGets) {
    // The second update's step that fails, and which stream it still updates.
    struct Case {
        const char* sensor;
        bool depth, infrared;
        bool line;
    };
    const Case cases[] = {
        {"fail:irframe:-1@2", true, false, false},      {"fail:depthframe:-1@2", false, true, false},
        {"fail:depthref:-1@2", false, false, false},    {"fail:irref:-1@2", false, false, false},
        {"fail:depthbuffer:-1@2", false, false, false}, {"fail:irbuffer:-1@2", true, false, false},
        {"fail:depthsize:1000@2", false, true, true},   {"fail:irsize:0@2", true, false, true},
    };
    for (const Case& c : cases) {
        open(c.sensor);
        updateAt(kFirstFrame);
        std::string shown = updateAt(kFirstFrame + 1);
        kinecttest::Frame first = kinecttest::simulatedFrame(kFirstFrame);
        kinecttest::Frame second = kinecttest::simulatedFrame(kFirstFrame + 1);
        EXPECT_EQ(values(reader->depthPixels), c.depth ? second.depth : first.depth) << c.sensor;
        EXPECT_EQ(readBack(reader->depthTexture), c.depth ? second.depth : first.depth) << c.sensor;
        EXPECT_EQ(values(reader->irPixels), c.infrared ? second.infrared : first.infrared) << c.sensor;
        EXPECT_EQ(readBack(reader->irTexture), c.infrared ? second.infrared : first.infrared) << c.sensor;
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), c.line ? 1 : 0) << c.sensor << ": " << shown;
        EXPECT_EQ(reader->pDepthFrameReference, nullptr);
        EXPECT_EQ(reader->pIRFrameReference, nullptr);
        reader.reset();
        EXPECT_EQ(kinect::liveObjects().total(), 0) << c.sensor;
    }
}

TEST_F(KinectReaderTest, InfraredWaitsForItsFirstFrameWhileDepthComes) {
    open("fail:irframe:-1@1-1");
    updateAt(kFirstFrame);
    EXPECT_TRUE(reader->depthTexture.isAllocated());
    EXPECT_FALSE(reader->irTexture.isAllocated());
    EXPECT_FALSE(reader->irPixels.isAllocated());
    updateAt(kFirstFrame + 1);
    EXPECT_TRUE(reader->irTexture.isAllocated());
    EXPECT_EQ(readBack(reader->irTexture), kinecttest::simulatedFrame(kFirstFrame + 1).infrared);
}

TEST_F(KinectReaderTest, AShortBufferIsRefusedWithOneLineForARunOfThem) {
    open("fail:depthsize:100@2-3");
    updateAt(kFirstFrame);
    std::vector<uint16_t> first = values(reader->depthPixels);
    EXPECT_EQ(updateAt(kFirstFrame + 1),
              "error: the depth frame holds 100 values, not 512 x 424; such frames are skipped\n");
    EXPECT_EQ(updateAt(kFirstFrame + 2), "");
    EXPECT_EQ(values(reader->depthPixels), first);
    EXPECT_EQ(updateAt(kFirstFrame + 3), "");
    EXPECT_EQ(values(reader->depthPixels), kinecttest::simulatedFrame(kFirstFrame + 3).depth);
}

TEST_F(KinectReaderTest, AnUpdateHoldsOnlyItsFramesAndTheReaderLetsGoOfAll) {
    open("synthetic");
    updateAt(kFirstFrame);
    updateAt(kFirstFrame + 1);
    kinect::ObjectCount held = kinect::liveObjects();
    EXPECT_EQ(held.sensors, 1);
    EXPECT_EQ(held.readers, 1);
    EXPECT_EQ(held.multiSourceFrames, 1);
    EXPECT_EQ(held.depthFrames, 1);
    EXPECT_EQ(held.infraredFrames, 1);
    EXPECT_EQ(held.depthReferences + held.infraredReferences, 0);
    // The next update lets go of the last frames before it finds that none is due.
    updateAt(kFirstFrame + 1);
    EXPECT_EQ(kinect::liveObjects().multiSourceFrames + kinect::liveObjects().depthFrames, 0);
}

TEST_F(KinectReaderTest, ASensorThatStopsIsReportedOnceTheLastFrameStaysAndItsReturnIsSaid) {
    // Frames 32 to 69 fail to come: 1.3 s without a frame.
    open("fail:latest:-2147467259@3-40");
    updateAt(kFirstFrame);
    EXPECT_EQ(updateAt(kFirstFrame + 1), "");
    const kinecttest::Frame last = kinecttest::simulatedFrame(kFirstFrame + 1);
    std::string during;
    for (int64_t n = kFirstFrame + 2; n < kFirstFrame + 40; ++n) {
        std::string shown = updateAt(n);
        // More than a second after the last frame taken (1033 ms): from frame 62 (2066 ms) on.
        if (!shown.empty()) {
            EXPECT_EQ(n, 62) << shown;
        }
        during += shown;
    }
    EXPECT_EQ(during, "KinectReader: no frame from the sensor for 1 s, the last one stays (error: code = "
                      "-2147467259, m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame))\n");
    EXPECT_EQ(values(reader->depthPixels), last.depth);
    EXPECT_EQ(readBack(reader->irTexture), last.infrared);

    EXPECT_EQ(updateAt(kFirstFrame + 40), "KinectReader: frames from the sensor again after 1.3 s\n");
    EXPECT_EQ(values(reader->irPixels), kinecttest::simulatedFrame(kFirstFrame + 40).infrared);
    EXPECT_EQ(updateAt(kFirstFrame + 41), "") << "said once";
}

TEST_F(KinectReaderTest, NoStopIsReportedBeforeTheFirstFrameNorWhileTheMainLoopIsSlow) {
    // No camera frame at all: the front end waits for the first one; that is no stop.
    open("none");
    EXPECT_EQ(updateAt(kFirstFrame), "");
    EXPECT_EQ(updateAt(kFirstFrame + 90), "");
    // Updates seconds apart that each find a frame: the sensor never stopped.
    open(nullptr);
    for (int64_t n = kFirstFrame; n < kFirstFrame + 300; n += 75)
        EXPECT_EQ(updateAt(n), "");
}

TEST_F(KinectReaderTest, TheStopNamesTheLastRealFailureNotTheWaitBetweenFrames) {
    // Two updates a frame, as a main loop a little faster than the sensor makes: the second
    // finds no new frame yet. The first such update more than a second after the last frame
    // (1033 ms) comes between frames 61 and 62.
    open("fail:latest:-2147467259@3-40");
    updateAt(kFirstFrame);
    updateAt(kFirstFrame + 1);
    std::string during;
    for (int64_t n = kFirstFrame + 2; n < kFirstFrame + 40; ++n)
        during += updateAt(double(n)) + updateAt(n + 0.5);
    EXPECT_EQ(during, "KinectReader: no frame from the sensor for 1 s, the last one stays (error: code = "
                      "-2147467259, m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame))\n");
}

TEST_F(KinectReaderTest, TheStopNamesOnlyAFailureSinceTheLastFrame) {
    // Frame 31 fails, frame 32 comes, then the sensor only has no new frame.
    open("fail:latest:-5@2-2");
    updateAt(kFirstFrame);
    updateAt(kFirstFrame + 1);
    updateAt(kFirstFrame + 2);
    pollFake();
    fake.latest = [](IMultiSourceFrame** out) { return *out = nullptr, E_PENDING; };
    std::string during;
    for (int64_t n = kFirstFrame + 3; n < kFirstFrame + 40; ++n)
        during += updateAt(double(n));
    EXPECT_EQ(during,
              "KinectReader: no frame from the sensor for 1 s, the last one stays (no failure reported)\n");
}

TEST_F(KinectReaderTest, ACallThatSucceedsWithoutItsObjectTakesNothing) {
    struct Case {
        const char* what;
        IMultiSourceFrame* frame; // what a successful AcquireLatestFrame hands out
    };
    const Case cases[] = {
        {"no multi-source frame", nullptr},
        {"no frame references", &frameWithoutReferences},
    };
    for (const Case& c : cases) {
        open("synthetic");
        updateAt(kFirstFrame);
        const kinecttest::Frame first = kinecttest::simulatedFrame(kFirstFrame);
        pollFake();
        fake.latest = [&](IMultiSourceFrame** out) { return *out = c.frame, S_OK; };
        EXPECT_EQ(updateAt(kFirstFrame + 1), "") << c.what;
        EXPECT_EQ(updateAt(kFirstFrame + 2), "") << c.what;
        EXPECT_EQ(values(reader->depthPixels), first.depth) << c.what;
        EXPECT_EQ(readBack(reader->irTexture), first.infrared) << c.what;
        EXPECT_EQ(reader->pDepthFrame, nullptr) << c.what;
        EXPECT_EQ(reader->pIRFrame, nullptr) << c.what;
    }
}

TEST_F(KinectReaderTest, AnyOtherFailureIsSaidOnceForARunAndTheReaderGoesOn) {
    struct Case {
        std::function<void()> fail;
        const char* line;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("no memory for the frame"); },
         "KinectReader: an update failed (no memory for the frame); the last frames stay\n"},
        {[] { throw 42; },
         "KinectReader: an update failed (an exception that is no std::exception); the last frames stay\n"},
    };
    for (const Case& c : cases) {
        open("synthetic");
        updateAt(kFirstFrame);
        const kinecttest::Frame first = kinecttest::simulatedFrame(kFirstFrame);
        IMultiSourceFrameReader* sensorReader = reader->m_pMultiSourceFrameReader;
        reader->m_pMultiSourceFrameReader = &fake;
        fake.latest = [&](IMultiSourceFrame**) -> HRESULT {
            c.fail();
            return S_OK;
        };
        EXPECT_EQ(updateAt(kFirstFrame + 1), c.line);
        EXPECT_EQ(updateAt(kFirstFrame + 2), "") << "said once";
        EXPECT_EQ(values(reader->irPixels), first.infrared);
        EXPECT_EQ(readBack(reader->depthTexture), first.depth);

        // The sensor's frames again, then the failure once more: said again.
        reader->m_pMultiSourceFrameReader = sensorReader;
        EXPECT_EQ(updateAt(kFirstFrame + 3), "");
        EXPECT_EQ(values(reader->irPixels), kinecttest::simulatedFrame(kFirstFrame + 3).infrared);
        reader->m_pMultiSourceFrameReader = &fake;
        EXPECT_EQ(updateAt(kFirstFrame + 4), c.line);
        reader->m_pMultiSourceFrameReader = sensorReader;
    }
}
