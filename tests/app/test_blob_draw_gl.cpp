// A blob's debug graphics, rendered and looked at pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "FilterGLSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"
#include "qvBlob.h"

namespace {

class BlobDraw : public filtertest::FilterGLTest {
protected:
    // The blob drawn for a 100 x 50 texture onto a 200 x 100 screen rectangle (scale 2).
    template <class Draw>
    cv::Mat render(Draw draw) {
        ofFbo fbo;
        fbo.allocate(200, 100, GL_RGB8);
        fbo.begin();
        ofClear(0, 0, 0, 255);
        ofPushStyle();
        draw();
        ofPopStyle();
        fbo.end();
        return filtertest::readRgb(fbo.getTexture());
    }
    cv::Mat renderBlob() {
        return render([this] { blob.draw(0, 0, 100, 50, 200, 100); });
    }
    void SetUp() override {
        filtertest::FilterGLTest::SetUp();
        blob.id = 203;
        blob.box = ofRectangle(20, 20, 10, 4); // centred at (20, 20)
        blob.centroid = ofVec3f(40, 10, 0);    // label at (80, 20) on the screen, clear of the shapes
        blob.pts = {{5, 35, 0}, {15, 35, 0}, {15, 45, 0}, {5, 45, 0}};
        blob.nPts = 4;
    }

    qvBlob blob;
};

bool colourNear(const cv::Mat& image, int x, int y, cv::Vec3f colour) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (cv::norm(image.at<cv::Vec3f>(y + dy, x + dx) - colour) < 0.01)
                return true;
    return false;
}

const cv::Vec3f blue(0, 0, 1), lightBlue(0, 0x99 / 255.0f, 1), pink(1, 0, 0x99 / 255.0f);

TEST_F(BlobDraw, LabelsTheIdentifiersAndTheCentroid) {
    cv::Mat drawn = renderBlob();
    cv::Mat expected = render([] {
        ofSetHexColor(0xFF0000);
        ofDrawBitmapString(" sid: 203 cid: 0", 90, 13);
        ofDrawBitmapString("(40.0, 10.0, 0.0)", 90, 27);
    });
    cv::Rect labels(85, 0, 115, 45);
    EXPECT_TRUE(filtertest::near(drawn(labels).clone(), expected(labels).clone(), 0));
    EXPECT_GT(cv::countNonZero(expected(labels).reshape(1)), 20); // the texts did show
}

TEST_F(BlobDraw, TurnsTheRectangleAndItsCrossAboutTheRectanglesCentre) {
    cv::Mat straight = renderBlob();
    EXPECT_TRUE(colourNear(straight, 40, 36, blue));      // top edge of the 10 x 4 rectangle
    EXPECT_TRUE(colourNear(straight, 22, 40, lightBlue)); // the cross reaches a width to either side
    // ... and no further: texture (10, 20) to (30, 20) and (20, 16) to (20, 24), scaled by 2.
    EXPECT_TRUE(colourNear(straight, 58, 40, lightBlue));
    EXPECT_TRUE(colourNear(straight, 40, 33, lightBlue));
    EXPECT_TRUE(colourNear(straight, 40, 47, lightBlue));
    for (cv::Point beyond : {cv::Point(16, 40), cv::Point(64, 40), cv::Point(40, 28), cv::Point(40, 52)})
        EXPECT_FALSE(colourNear(straight, beyond.x, beyond.y, lightBlue)) << beyond;
    EXPECT_TRUE(colourNear(straight, 20, 70, pink)); // the contour's top edge
    blob.angle = float(M_PI / 2);
    cv::Mat turned = renderBlob();
    EXPECT_TRUE(colourNear(turned, 40, 30, blue));      // top edge of the rectangle now 4 x 10
    EXPECT_TRUE(colourNear(turned, 40, 22, lightBlue)); // the cross, turned upright
    EXPECT_FALSE(colourNear(turned, 22, 40, lightBlue));
    EXPECT_TRUE(colourNear(turned, 20, 70, pink)); // the contour does not turn
}

TEST_F(BlobDraw, ARecordClaimingMorePointsThanItHoldsDrawsWhatItHas) {
    blob.nPts = 1000;
    cv::Mat drawn = renderBlob();
    EXPECT_TRUE(colourNear(drawn, 20, 70, pink));
    blob.pts.clear();
    blob.nPts = 0;
    renderBlob();
    EXPECT_GL_OK();
}

} // namespace
