/*
 * Fixture that runs a front end beside the tracking application. It makes the front end's own
 * window current around each call, hands it camera frames by filling its reader's pixels and
 * textures, and reads back what its frame buffers hold. It also works out on the processor the
 * output an update should give: clip, erode, warp, polygon mask, then amplified infrared over a
 * background. A pixel comparison with a tolerance and a skip mask goes with it. SetUp must run
 * before any other member, and startRunning does set-up, output size, frames and one update in
 * that order.
 */
#include "FrontEndFixture.h"

#include <cstdlib>
#include <cstring>

#include "FilterGLSupport.h"
#include "ofGraphics.h"

namespace fetest {

namespace {

void fill(ofShortPixels& pixels, ofTexture& texture, const cv::Mat& image) {
    // Needs one 16-bit channel stored without gaps, so that a single memcpy of the buffer's total
    // bytes (cols × rows × 2) copies the whole image.
    CV_Assert(image.type() == CV_16UC1 && image.isContinuous());
    pixels.allocate(size_t(image.cols), size_t(image.rows), 1);
    std::memcpy(pixels.getData(), image.data, pixels.getTotalBytes());
    texture.loadData(pixels);
}

} // namespace

void FrontEndTest::SetUp() {
    // Frames come from the tests alone.
    setenv("TACTILON_SENSOR", "none", 1);
    apptest::AppTest::SetUp();
    // Stops if the base set-up skipped or failed, before settings or the app are touched.
    if (IsSkipped() || HasFatalFailure())
        return;
    writeSettings();
    startApp();
    frontWindow.setWindowShape(1024, 848);
    // The front end is made only after the app has started, and it is handed that app.
    front = std::make_shared<ofxTactilonApp>(app);
}

void FrontEndTest::TearDown() {
    // Released before the base teardown, so the front end is gone before the app it was given.
    front.reset();
    apptest::AppTest::TearDown();
}

void FrontEndTest::setupFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    front->setup();
}

void FrontEndTest::updateFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    front->update();
}

void FrontEndTest::pressKey(int key) {
    ofScopedCurrentWindow scope(&frontWindow);
    front->keyPressed(key);
}

cv::Mat FrontEndTest::drawFront() {
    ofScopedCurrentWindow scope(&frontWindow);
    ofFbo target;
    // Window-sized and cleared to opaque black, so pixels the draw leaves alone read as black.
    target.allocate(frontWindow.getWidth(), frontWindow.getHeight(), GL_RGBA8);
    target.begin();
    ofClear(0, 0, 0, 255);
    front->draw();
    target.end();
    return filtertest::readRgb(target.getTexture());
}

void FrontEndTest::feedDepth(const cv::Mat& depth) {
    fill(front->kinectReader.depthPixels, front->kinectReader.depthTexture, depth);
}

void FrontEndTest::feedInfrared(const cv::Mat& ir) {
    fill(front->kinectReader.irPixels, front->kinectReader.irTexture, ir);
}

void FrontEndTest::startRunning(int width, int height, const cv::Mat& depth, const cv::Mat& ir) {
    setupFront();
    front->outputWidth = width;
    front->outputHeight = height;
    // An empty depth frame is not fed, so the reader keeps whatever depth it held. Infrared is
    // always fed before the update.
    if (!depth.empty())
        feedDepth(depth);
    feedInfrared(ir);
    updateFront();
}

cv::Mat FrontEndTest::red(const ofFbo& fbo) {
    return filtertest::readRed(fbo.getTexture());
}

cv::Mat FrontEndTest::bytes(const ofFbo& fbo) {
    cv::Mat out;
    // Scales 0..1 to 0..255; convertTo rounds and saturates.
    red(fbo).convertTo(out, CV_8U, 255.0);
    return out;
}

ClipSettings clipSettingsOf(const ofxTactilonApp& front) {
    ClipSettings s;
    s.c2w = front.w2c.getInverse();
    s.min = front.minXyz.get(), s.max = front.maxXyz.get();
    s.flipH = front.flipH, s.flipV = front.flipV, s.clipZero = front.clipZero;
    return s;
}

Decided expectedOutput(const ofxTactilonApp& front, const cv::Mat& background) {
    const KinectReader& reader = front.kinectReader;
    // Wraps the reader's buffers without copying them; the const_cast only lets cv::Mat take the
    // pointer.
    cv::Mat depth(int(reader.depthPixels.getHeight()), int(reader.depthPixels.getWidth()), CV_16U,
                  const_cast<unsigned short*>(reader.depthPixels.getData()));
    cv::Mat ir(int(reader.irPixels.getHeight()), int(reader.irPixels.getWidth()), CV_16U,
               const_cast<unsigned short*>(reader.irPixels.getData()));
    cv::Size size(front.outputWidth, front.outputHeight);

    // With clipping off the clip mask is all 255, so only the polygon limits the output.
    cv::Mat eroded(424, 512, CV_8U, cv::Scalar(255));
    if (front.clipping) {
        ClipSettings s = clipSettingsOf(front);
        // With no depth frame the whole clip image is 0 or 255, depending on "Clip Zero", and no
        // pixel is marked unsure.
        Decided clip = depth.empty() ? Decided{cv::Mat(424, 512, CV_8U, cv::Scalar(s.clipZero ? 0 : 255)), {}}
                                     : clipImage(depth, s);
        eroded = erodeImage(clip.image, front.erodeHalfWin, front.erodeThreshold);
    }
    cv::Mat erodedValues, irValues;
    eroded.convertTo(erodedValues, CV_32F, 1.0 / 255);
    Warped warpedClip = warpImage(erodedValues, front.homography, size, 1.f);
    // Infrared is mirrored by the same flips, then scaled to 0..1 by dividing by 65535.
    mirrored(ir, front.flipH, front.flipV).convertTo(irValues, CV_32F, 1.0 / 65535);
    Warped warpedIr = warpImage(irValues, front.homography, size);
    Decided polygon = polygonImage(front.controlPoints.dst, size);

    // Starts from the background, or black when it is empty, with the unsure pixels of the polygon
    // and both warps joined.
    Decided out{background.empty() ? cv::Mat::zeros(size, CV_8U) : background.clone(),
                polygon.unsure | warpedClip.unsure | warpedIr.unsure};
    for (int i = 0; i < int(size.area()); ++i) {
        // m is the warped clip mask in 0..255 units inside the polygon and 0 outside it.
        float m = polygon.image.at<uint8_t>(i) ? 255 * warpedClip.value.at<float>(i) : 0.f;
        if (m > 0 && m < 1)
            out.unsure.at<uint8_t>(i) = 255; // a faint edge of the mask: either way
        // From 0.5 up the pixel takes the amplified infrared, otherwise the background stays. For
        // example, infrared 0.5 with amplify 3 gives 382.5, which saturates to 255.
        if (m >= 0.5f)
            out.image.at<uint8_t>(i) =
                cv::saturate_cast<uint8_t>(255 * warpedIr.value.at<float>(i) * front.amplify);
    }
    return out;
}

// With an empty skip every pixel counts. A pixel counts only when its difference exceeds the
// tolerance: with tolerance 1, 100 against 102 counts and 100 against 101 does not.
int countDifferent(const cv::Mat& actual, const cv::Mat& expected, const cv::Mat& skip, int tolerance) {
    CV_Assert(actual.size() == expected.size() && actual.type() == CV_8U && expected.type() == CV_8U);
    int different = 0;
    for (int i = 0; i < int(actual.total()); ++i) {
        if (!skip.empty() && skip.at<uint8_t>(i))
            continue;
        different += std::abs(int(actual.at<uint8_t>(i)) - int(expected.at<uint8_t>(i))) > tolerance;
    }
    return different;
}

} // namespace fetest
