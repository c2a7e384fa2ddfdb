// A frame of the tracking application: the forced and the requested background capture, the
// TUIO switch, a frame without input, the window title, and the draw's stage grid with its
// fitted rectangles, grey swizzle, hot area and tracked blobs.

#include <epoxy/gl.h>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "AppFixture.h"
#include "FilterGLSupport.h"
#include "OscDecoder.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

class AppFrame : public apptest::AppTest {
protected:
    void start(uint64_t millis) {
        clock.setMillis(millis);
        writeSettings();
        startApp();
        app->sharedInputTexture = &input;
    }
    // One update on an input image at a clock reading.
    void updateWith(const cv::Mat& image, uint64_t millis) {
        input = filtertest::makeTexture(image);
        clock.setMillis(millis);
        update();
    }
    // The grey level a one-channel stage texture holds at its centre, 0 to 255.
    static double levelOf(const ofTexture& stage) {
        cv::Mat red = filtertest::readRed(stage);
        return 255.0 * red.at<float>(red.rows / 2, red.cols / 2);
    }
    // The TUIO messages of every bundle that arrived.
    std::vector<osctest::Packet> bundles() {
        std::vector<osctest::Packet> packets;
        for (auto& datagram : tuioPeer.drain())
            packets.push_back(osctest::decode(datagram));
        return packets;
    }
    // What the application's draw shows in a window-sized frame buffer, as RGB from 0 to 1.
    cv::Mat drawn() {
        ofFbo target;
        target.allocate(ofGetWidth(), ofGetHeight(), GL_RGBA8);
        target.begin();
        ofClear(0, 0, 0, 255);
        app->draw();
        target.end();
        return filtertest::readRgb(target.getTexture());
    }

    ofTexture input;
};

cv::Mat discOn(int width, int height, cv::Point centre, int radius) {
    cv::Mat image = apptest::greyImage(width, height, 20);
    cv::circle(image, centre, radius, cv::Scalar::all(220), cv::FILLED);
    return image;
}

} // namespace

TEST_F(AppFrame, TheBackgroundIsCapturedInEveryFrameFromThreeToJustUnderSixSeconds) {
    struct Step {
        uint64_t millis;
        int level;
        bool captures;
    };
    // The first frame captures because there is no background yet.
    const Step steps[] = {{1000, 40, true},  {2999, 80, false},  {3000, 120, true},
                          {5999, 160, true}, {6000, 200, false}, {90000, 230, false}};
    start(1000);
    double background = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.millis);
        updateWith(apptest::greyImage(16, 16, step.level), step.millis);
        if (step.captures)
            background = step.level;
        EXPECT_NEAR(levelOf(app->filterChain.bgTexture), background, 1.5);
        EXPECT_FALSE(app->filterChain.subtractBg.get()) << "reset after every run";
    }
    EXPECT_GL_OK();
}

TEST_F(AppFrame, WhileTheCaptureIsForcedTheFramesCarryNoTouchesAndFromSixSecondsOnTheyDo) {
    // A disc that jumps between two places far apart: a frame that captures takes it into the
    // background and finds nothing; a frame after the capture finds it where it is now.
    const int w = 64, h = 48;
    const cv::Mat surface = apptest::greyImage(w, h, 20);
    const cv::Mat left = discOn(w, h, {16, 24}, 6), right = discOn(w, h, {48, 24}, 6);
    struct Step {
        uint64_t millis;
        const cv::Mat& image;
        int touchX; // where the one touch sent is, or -1 for none
    };
    const Step steps[] = {{1000, surface, -1}, // the first frame captures: no background yet
                          {2999, left, 16},   {3000, right, -1}, {4500, left, -1},
                          {5999, right, -1},  {6000, left, 16},  {90000, left, 16}};
    start(1000);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.millis);
        updateWith(step.image, step.millis);
        std::vector<osctest::Packet> sent = bundles();
        ASSERT_EQ(sent.size(), 1u) << "one bundle a frame";
        std::vector<float> touches;
        for (const osctest::Message& m : sent[0].messages)
            if (m.args.size() > 3 && m.args[0].s == "set")
                touches.push_back(m.args[2].f * w);
        if (step.touchX < 0) {
            EXPECT_TRUE(touches.empty());
        } else {
            ASSERT_EQ(touches.size(), 1u);
            EXPECT_NEAR(touches[0], step.touchX, 1.0);
        }
    }
    EXPECT_GL_OK();
}

TEST_F(AppFrame, TheOperatorsCaptureRequestIsConsumedByTheNextUpdate) {
    start(100000);
    updateWith(apptest::greyImage(16, 16, 50), 100000);
    app->filterChain.subtractBg = true; // ticked in the panel between two updates
    updateWith(apptest::greyImage(16, 16, 150), 100033);
    EXPECT_NEAR(levelOf(app->filterChain.bgTexture), 150, 1.5);
    EXPECT_FALSE(app->filterChain.subtractBg.get());
    updateWith(apptest::greyImage(16, 16, 210), 100066);
    EXPECT_NEAR(levelOf(app->filterChain.bgTexture), 150, 1.5) << "one request, one capture";
    EXPECT_GL_OK();
}

TEST_F(AppFrame, WhileTuioIsOnEveryFrameSendsTheBlobsAndSwitchedOffOneEmptyFrameThenNothing) {
    const int w = 64, h = 48;
    start(100000);
    updateWith(apptest::greyImage(w, h, 20), 100000); // the bare surface becomes the background
    std::vector<osctest::Packet> first = bundles();
    ASSERT_EQ(first.size(), 1u);

    updateWith(discOn(w, h, {40, 20}, 6), 100033);
    std::vector<osctest::Packet> sent = bundles();
    ASSERT_EQ(sent.size(), 1u);
    const auto& messages = sent[0].messages;
    ASSERT_EQ(messages.size(), 3u) << "set, alive, fseq";
    EXPECT_EQ(messages[0].args[0].s, "set");
    EXPECT_NEAR(messages[0].args[2].f, 40.0 / w, 1.0 / w);
    EXPECT_NEAR(messages[0].args[3].f, 20.0 / h, 1.0 / h);
    EXPECT_EQ(messages[2].args[1].i, 2) << "the second frame";
    ASSERT_EQ(app->contourFinder.blobs.size(), 1u);

    app->enableTuio2dBlob = false;
    std::vector<osctest::Packet> released = bundles();
    ASSERT_EQ(released.size(), 1u) << "the clients let go of the touch at once";
    ASSERT_EQ(released[0].messages.size(), 2u);
    EXPECT_EQ(released[0].messages[0].args.size(), 1u) << "alive without identifiers";
    EXPECT_EQ(released[0].messages[1].args[1].i, 3) << "then fseq";
    app->enableTuio2dBlob = false;
    updateWith(apptest::greyImage(w, h, 20), 100066);
    EXPECT_EQ(app->contourFinder.blobs.size(), 1u) << "the finder keeps its last list";
    updateWith(apptest::greyImage(w, h, 20), 100099);
    EXPECT_TRUE(app->filterChain.blobsPresent.get()) << "and the chain hears of it";
    app->exit();
    EXPECT_TRUE(bundles().empty()) << "sending stopped once, not every frame nor at exit";
    EXPECT_GL_OK();
}

TEST_F(AppFrame, AtExitTheTuioClientsLetGoOfTheTouches) {
    const int w = 64, h = 48;
    start(100000);
    updateWith(apptest::greyImage(w, h, 20), 100000);
    updateWith(discOn(w, h, {40, 20}, 6), 100033);
    ASSERT_EQ(bundles().size(), 2u);
    app->exit();
    std::vector<osctest::Packet> released = bundles();
    ASSERT_EQ(released.size(), 1u);
    ASSERT_EQ(released[0].messages.size(), 2u);
    EXPECT_EQ(released[0].messages[0].args.size(), 1u) << "alive without identifiers";
    EXPECT_EQ(released[0].messages[1].args[1].i, 3);
    EXPECT_GL_OK();
}

TEST_F(AppFrame, WithoutInputTheUpdatePrintsItsLineAndDoesNothingElse) {
    writeSettings();
    startApp();
    window.events().setMeasuredFrameRate(12.34f);
    test::LogCapture log; // takes the one notice of what the application waits for
    EXPECT_EQ(printed([&] { app->update(); }), "tex.isAllocated() == false\n");
    EXPECT_EQ(window.getWindowTitle(), "FPS: 12.3") << "the title still follows the frame rate";
    EXPECT_TRUE(bundles().empty());
    EXPECT_FALSE(app->filterChain.rawTexture.isAllocated()) << "the chain did not run";
    EXPECT_EQ(app->receiverName.get(), quietName) << "nor was the name mirrored";
    EXPECT_EQ(printed([&] { app->update(); }), "tex.isAllocated() == false\n") << "every frame";
    EXPECT_GL_OK();
}

TEST_F(AppFrame, ATextureIsFittedIntoItsCellByItsLimitingSide) {
    struct Case {
        int textureW, textureH;
        float x, y, w, h;
        ofRectangle expected;
    };
    const Case cases[] = {
        {384, 480, 250, 0, 258, 384, {251.5f, 32.625f, 255, 318.75f}}, // the width limits
        {640, 240, 0, 0, 100, 100, {1.5f, 31.8125f, 97, 36.375f}},     // the width limits
        {100, 50, 10, 20, 200, 100, {13, 21.5f, 194, 97}},             // equal aspect: the height
        {30, 60, 0, 0, 200, 60, {85.75f, 1.5f, 28.5f, 57}},            // the height limits
        {30, 60, 0, 0, 0, 50, {1.5f, 28, -3, -6}},                     // a column of width 0
    };
    for (const Case& c : cases) {
        ofTexture texture;
        texture.allocate(c.textureW, c.textureH, GL_R8, false);
        ofRectangle r = fitTextureRect(texture, c.x, c.y, c.w, c.h);
        SCOPED_TRACE(testing::Message() << c.textureW << "x" << c.textureH << " in " << c.w << "x" << c.h);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
    ofRectangle none = fitTextureRect(ofTexture(), 0, 0, 100, 50);
    EXPECT_EQ(none, ofRectangle(50, 25, 0, 0)) << "nothing to fit: an empty rectangle at the centre";
    EXPECT_GL_OK();
}

TEST_F(AppFrame, TheDrawShowsTheSixStagesInTheirCellsGreyWithTheHotAreaOverRaw) {
    // 310 x 40: after the 250-pixel strip three columns of 20, two rows of 20. A 16 x 16
    // stage is fitted as 17 x 17 from 1.5 pixels inside its cell.
    window.setWindowShape(310, 40);
    start(100000);
    app->enableTuio2dBlob = false; // the blobs' own drawing is checked elsewhere
    app->filterChain.highpassEnable = false;
    updateWith(apptest::greyImage(16, 16, 100), 100000);
    updateWith(apptest::greyImage(16, 16, 160), 100033);
    const ofTexture* stages[] = {&app->filterChain.rawTexture,      &app->filterChain.resultTexture,
                                 &app->filterChain.bgTexture,       &app->filterChain.fgTexture,
                                 &app->filterChain.highpassTexture, &app->filterChain.amplifyTexture};
    double levels[6];
    for (int i = 0; i < 6; ++i)
        levels[i] = levelOf(*stages[i]);
    ASSERT_GT(std::abs(levels[0] - levels[2]), 20)
        << "RAW and BG must differ for the test to tell cells apart";
    ASSERT_GT(std::abs(levels[2] - levels[3]), 20);

    app->exit(); // the panels are gone: the draw shows the pipeline view alone
    app->enableDrawHotArea2dBlob = true;
    app->tuio.hotArea2dBlb = ofRectangle(0, 0, 0.5f, 1);
    cv::Mat image = drawn();
    auto at = [&](int x, int y) { return image.at<cv::Vec3f>(y, x) * 255.0f; };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        int x0 = 250 + (i % 3) * 20, y0 = (i / 3) * 20;
        cv::Vec3f centre = at(x0 + 14, y0 + 10), corner = at(x0, y0);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(centre[channel], levels[i], 2) << "grey, channel " << channel;
        EXPECT_NEAR(corner[0] + corner[1] + corner[2], 0, 1) << "the cell's border stays free";
    }
    // The left half of the "RAW" picture, under the hot area: red at alpha 31 over the image.
    const double alpha = 31.0 / 255.0;
    cv::Vec3f tinted = at(250 + 5, 10);
    EXPECT_NEAR(tinted[0], levels[0] * (1 - alpha) + 255 * alpha, 2);
    EXPECT_NEAR(tinted[1], levels[0] * (1 - alpha), 2);
    EXPECT_NEAR(tinted[2], levels[0] * (1 - alpha), 2);
    EXPECT_NEAR(at(100, 20)[0], 0, 1) << "the panel's strip";

    app->enableDrawDebugInfo = false;
    cv::Mat blank = drawn();
    EXPECT_EQ(cv::countNonZero(blank.reshape(1)), 0) << "without debug info nothing but the panels";
    EXPECT_GL_OK();
}

TEST_F(AppFrame, TheTrackedBlobsAreDrawnOverTheRawCellOnlyWhileTuioIsOn) {
    // 382 x 68: columns of 44, rows of 34. A 64 x 48 stage is limited by its width: drawn
    // 41 wide from (251.5, 1.625), so texture pixels shrink by 41 / 64.
    window.setWindowShape(382, 68);
    start(100000);
    updateWith(apptest::greyImage(64, 48, 20), 100000);
    updateWith(discOn(64, 48, {40, 20}, 6), 100033);
    ASSERT_EQ(app->blobTracker.getBlobs().size(), 1u);
    // Where the contour's bounds land on the screen, a pixel of rasterisation either side.
    const ofRectangle bounds = app->blobTracker.getBlobs()[0].boundingRect;
    const float scale = 41.0f / 64.0f;
    const ofRectangle expected(251.5f + bounds.x * scale - 1.5f, 1.625f + bounds.y * scale - 1.5f,
                               bounds.width * scale + 3, bounds.height * scale + 3);
    ASSERT_LT(bounds.width, 20) << "the disc, not the whole image";

    app->exit(); // the panels are gone: the draw shows the pipeline view alone
    // The contour's pink (0xFF0099); the stages themselves are grey.
    auto pinkPixels = [](const cv::Mat& image) {
        std::vector<cv::Point> points;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x) {
                cv::Vec3f p = image.at<cv::Vec3f>(y, x);
                if (p[0] > 0.95f && p[1] < 0.05f && std::abs(p[2] - 0x99 / 255.0f) < 0.05f)
                    points.push_back({x, y});
            }
        return points;
    };
    auto colouredPixels = [](const cv::Mat& image) {
        int n = 0;
        for (int y = 0; y < image.rows; ++y)
            for (int x = 0; x < image.cols; ++x) {
                cv::Vec3f p = image.at<cv::Vec3f>(y, x);
                n += std::abs(p[0] - p[1]) > 0.1f || std::abs(p[2] - p[1]) > 0.1f;
            }
        return n;
    };

    std::vector<cv::Point> pink = pinkPixels(drawn());
    ASSERT_GT(pink.size(), 5u) << "the contour is drawn";
    for (const cv::Point& p : pink)
        EXPECT_TRUE(expected.inside(float(p.x) + 0.5f, float(p.y) + 0.5f)) << p;

    app->enableTuio2dBlob = false;
    EXPECT_EQ(colouredPixels(drawn()), 0) << "the tracker still holds the blob, but none is drawn";
    EXPECT_GL_OK();
}
