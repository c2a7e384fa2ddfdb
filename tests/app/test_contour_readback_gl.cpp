// The contour finder's read-back: the chain's contact texture, read back and searched, gives
// the blobs that the same search finds in the image read on the processor.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "ContourFinder.h"
#include "ContourReadback.h"
#include "FilterGLSupport.h"
#include "ProcessFiltersGPU.h"
#include "TestSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

using filtertest::makeTexture;

class ContourReadback : public filtertest::FilterGLTest {};

void expectSameBlobs(const std::vector<qvBlob>& actual, const std::vector<qvBlob>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].area, expected[i].area);
        EXPECT_EQ(actual[i].centroid, expected[i].centroid);
        EXPECT_EQ(actual[i].boundingRect, expected[i].boundingRect);
        EXPECT_EQ(actual[i].pts, expected[i].pts);
        EXPECT_EQ(actual[i].id, -1);
    }
}

// Bytes of the texture as the processor sees it, read by another route than the finder's.
cv::Mat bytesOf(const ofTexture& texture) {
    cv::Mat bytes;
    filtertest::readRed(texture).convertTo(bytes, CV_8U, 255);
    return bytes;
}

TEST_F(ContourReadback, TheChainsContactImageGivesTheBlobsFoundOnTheProcessor) {
    ofAppNoWindow window;
    ofScopedCurrentWindow current(&window);
    ProcessFiltersGPU chain;
    cv::Mat background(48, 64, CV_8UC3, cv::Scalar::all(80)), frame = background.clone();
    cv::circle(frame, {15, 12}, 5, cv::Scalar::all(220), cv::FILLED);
    cv::circle(frame, {44, 30}, 6, cv::Scalar::all(200), cv::FILLED);
    cv::rectangle(frame, {25, 36}, {34, 41}, cv::Scalar::all(240), cv::FILLED);
    chain.process(makeTexture(background));
    window.events().notifyDraw();
    chain.process(makeTexture(frame));

    ContourFinder finder, reference;
    int found = finder.findContours(chain.resultTexture);
    cv::Mat image = bytesOf(chain.resultTexture);
    reference.extractBlobs(image);
    EXPECT_GE(found, 2);
    EXPECT_EQ(found, int(finder.blobs.size()));
    expectSameBlobs(finder.blobs, reference.blobs);
    EXPECT_EQ(contourReadbackPixels.getWidth(), 64u);
    EXPECT_EQ(contourReadbackPixels.getHeight(), 48u);
    EXPECT_GL_OK();
}

// Row lengths that allow pack alignments of 8, 4, 2 and 1; sizes that change between searches.
TEST_F(ContourReadback, EachSizeIsReadIntoABufferOfThatSize) {
    ContourFinder finder, reference;
    for (auto [w, h] : {std::pair{40, 30}, {37, 21}, {38, 22}, {36, 19}, {40, 30}}) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        cv::Mat contacts = cv::Mat::zeros(h, w, CV_8UC1);
        cv::circle(contacts, {w / 3, h / 2}, 5, cv::Scalar(255), cv::FILLED);
        cv::rectangle(contacts, {w - 12, 2}, {w - 4, 9}, cv::Scalar(255), cv::FILLED);
        ofTexture texture = makeTexture(contacts);
        finder.findContours(texture);
        EXPECT_EQ(contourReadbackPixels.getWidth(), size_t(w));
        EXPECT_EQ(contourReadbackPixels.getHeight(), size_t(h));
        EXPECT_EQ(contourReadbackPixels.getNumChannels(), 1u);
        cv::Mat image = contacts.clone();
        reference.extractBlobs(image);
        EXPECT_EQ(reference.blobs.size(), 2u);
        expectSameBlobs(finder.blobs, reference.blobs);
    }
    EXPECT_GL_OK();
}

TEST_F(ContourReadback, AReadIntoABufferOfAnotherSizeIsRefused) {
    test::LogCapture log;
    ofTexture texture = makeTexture(cv::Mat(10, 12, CV_8UC1, cv::Scalar(255)));
    ofPixels small(4, 4, 1);
    readTextureToPixels(texture, small);
    EXPECT_EQ(small.getWidth(), 4u);
    EXPECT_EQ(small[0], 0); // untouched
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ContourFinder"), 1u);
    ofPixels fitting(12, 10, 1);
    readTextureToPixels(texture, fitting);
    EXPECT_EQ(fitting[12 * 10 - 1], 255);
    // An unallocated texture finds nothing.
    ContourFinder finder;
    EXPECT_EQ(finder.findContours(ofTexture()), 0);
    EXPECT_GL_OK();
}

// Rows of 37 bytes are read with an alignment of 1 and rows of 38 with 2; the caller's pack
// alignment, not the GL default here, is in place again afterwards, and the unpack one untouched.
TEST_F(ContourReadback, TheCallersPackAlignmentIsKept) {
    const int widths[] = {37, 38, 40};
    for (int w : widths) {
        SCOPED_TRACE(testing::Message() << w << " pixels wide");
        cv::Mat contacts = cv::Mat::zeros(20, w, CV_8UC1);
        cv::circle(contacts, {w / 2, 10}, 5, cv::Scalar(255), cv::FILLED);
        ofTexture texture = makeTexture(contacts);
        glPixelStorei(GL_PACK_ALIGNMENT, 8);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
        ContourFinder finder;
        EXPECT_EQ(finder.findContours(texture), 1);
        GLint pack = 0, unpack = 0;
        glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        EXPECT_EQ(pack, 8);
        EXPECT_EQ(unpack, 2);
        EXPECT_EQ(cv::countNonZero(cv::Mat(20, w, CV_8UC1, contourReadbackPixels.getData()) != contacts), 0)
            << "the rows lie back to back, whatever the caller's alignment";
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_GL_OK();
}

} // namespace
