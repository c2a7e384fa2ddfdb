// The simulated sensor against its own ground truth, with the camera model and the table's
// plane worked out in the test: where the table is, how noisy its depth is, where touching
// and hovering fingertips show, how strokes are numbered, how bright things are.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <opencv2/imgproc.hpp>

#include "CameraModel.h"
#include "KinectTestSupport.h"
#include "SimulatedSensor.h"

using namespace kinecttest;
using kinect::TipState;

namespace {

// One loop of the scripted scene: 1860 frames at 30 a second is 62 s, after which the hands
// repeat.
constexpr int kLoopFrames = 1860;

struct Rendered {
    std::vector<uint16_t> depth, infrared;
    kinect::FrameTruth truth;
};

class SimulatedSensorTest : public ::testing::Test {
protected:
    // Allocates full-size buffers, lets the shared sensor fill both images, and keeps the ground
    // truth it returns for the same frame.
    Rendered render(int64_t n) {
        Rendered r;
        r.depth.resize(kWidth * kHeight);
        r.infrared.resize(kWidth * kHeight);
        r.truth = sensor().render(n, r.depth.data(), r.infrared.data());
        return r;
    }
    const kinect::TablePlane& table() const { return sensor().scene().table(); }
    // Height (mm) above the table of what the depth image shows at a pixel.
    double heightAt(const Rendered& r, int x, int y) const {
        // pointOf turns the pixel and its depth value back into a camera-space point, and
        // heightAbove measures that point from the table's plane. A pixel with depth 0 gives no
        // real height, so callers check the depth first.
        return heightAbove(table(), pointOf(x, y, r.depth[size_t(y * kWidth + x)]));
    }

    // One sensor for the suite: it takes a moment to make.
    static kinect::SimulatedSensor& sensor() {
        // Built once, on the first call, and shared by every test. Because a frame depends only on
        // its number (checked below), sharing it does not tie one test's result to another's.
        static kinect::SimulatedSensor shared;
        return shared;
    }
};

// Within the circle of the front end's default control points (radius 212 around (256, 212)),
// in the raw image and mirrored for display alike.
bool inDefaultCircle(double x, double y) {
    // The second term tests the mirrored column kWidth - 1 - x, so column 0 is checked as the last
    // column. A pixel counts as inside if either view puts it in the circle.
    return std::hypot(x - 256, y - 212) <= 212 || std::hypot(kWidth - 1 - x - 256, y - 212) <= 212;
}

double seconds(int64_t frame) {
    // Time within the loop: frame 1860 + 300 gives 300 / 30 = 10 s, the same as frame 300.
    return double(frame % kLoopFrames) / 30.0;
}

// Running sums only. deviation is the population standard deviation, sqrt(E[v²] - mean²); with no
// samples, mean and deviation are NaN.
struct Stats {
    double sum = 0, squares = 0;
    long count = 0;
    void add(double v) { sum += v, squares += v * v, ++count; }
    double mean() const { return sum / double(count); }
    double deviation() const { return std::sqrt(squares / double(count) - mean() * mean()); }
};

} // namespace

TEST_F(SimulatedSensorTest, CameraIsTheSixtyDegreePinholeOfTheFrontEnd) {
    // 367.195 is 212 / tan 30°: half the image height over half of the sixty-degree view.
    EXPECT_NEAR(focal(), 367.195, 1e-3);
    for (auto [x, y] : {std::pair{0.0, 0.0}, {511.0, 423.0}, {100.0, 300.0}, {255.5, 211.5}}) {
        Point3 expected = ray(x, y);
        ofVec3f r = kinect::pixelRay(float(x), float(y));
        EXPECT_NEAR(r.x, expected.x, 1e-6);
        EXPECT_NEAR(r.y, expected.y, 1e-6);
        // pixelRay scales rays to z = -1, so the camera looks down -z. Projecting a point 0.8 of
        // the way along the ray must land on the starting pixel, so projection inverts pixelRay
        // whatever the depth.
        EXPECT_EQ(r.z, -1.0f);
        ofVec2f p = kinect::projectToPixel(r * 0.8f);
        EXPECT_NEAR(p.x, x, 1e-3);
        EXPECT_NEAR(p.y, y, 1e-3);
    }
}

TEST_F(SimulatedSensorTest, TheTableIsAPlaneAboutOneMetreAwayTiltedOnBothAxes) {
    const kinect::TablePlane& t = table();
    // The angle between the normal and the camera axis: acos(n.z) must be 3 to 6 degrees. Both x
    // and y parts of the normal must exceed sin 2° for the tilt to be on both axes.
    double tilt = std::acos(double(t.normal.z)) * 180 / M_PI;
    EXPECT_GT(tilt, 3.0);
    EXPECT_LT(tilt, 6.0);
    EXPECT_GT(std::fabs(t.normal.x), std::sin(2 * M_PI / 180));
    EXPECT_GT(std::fabs(t.normal.y), std::sin(2 * M_PI / 180));
    // u, v and the normal must form an orthogonal frame.
    EXPECT_NEAR(t.u.dot(t.normal), 0, 1e-6);
    EXPECT_NEAR(t.v.dot(t.normal), 0, 1e-6);
    EXPECT_NEAR(t.u.dot(t.v), 0, 1e-6);
    // The ray through the image centre meets the table at a depth of 1000.
    EXPECT_NEAR(planeDepth(t, 255.5, 211.5), 1000, 0.01);
    // zForm writes the plane as z = a·x + b·y + c. Points on the plane at a corner, the opposite
    // corner and one inner pixel must satisfy it.
    ofVec3f z = t.zForm();
    for (auto [x, y] : {std::pair{0, 0}, {511, 423}, {300, 50}}) {
        Point3 p = pointOf(x, y, planeDepth(t, x, y));
        EXPECT_NEAR(z.x * p.x + z.y * p.y + z.z, p.z, 1e-5);
    }
    // The still scene shows that plane wherever the default control points can reach.
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7)
            if (inDefaultCircle(x, y)) {
                ASSERT_NEAR(sensor().backgroundDepth(x, y), planeDepth(t, x, y), 0.05) << x << ", " << y;
            }
}

TEST_F(SimulatedSensorTest, TheBoxAndTheFloorLieOutsideTheDefaultControlCircle) {
    long box = 0, floor = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // A negative offset is nearer than the table (the box), a positive one is farther (the
            // floor). Anything within 1 of the plane is the table itself.
            double off = sensor().backgroundDepth(x, y) - planeDepth(table(), x, y);
            if (std::fabs(off) < 1)
                continue;
            EXPECT_FALSE(inDefaultCircle(x, y)) << x << ", " << y;
            (off < 0 ? box : floor) += 1;
        }
    EXPECT_GT(box, 1000);
    EXPECT_GT(floor, 1000);
}

TEST_F(SimulatedSensorTest, DepthNoiseIsOneToTwoMillimetresAtOneMetreAndGrowsWithDistance) {
    Stats tableNoise, floorNoise;
    long tablePixels = 0, tableZeros = 0, floorPixels = 0, floorZeros = 0, tooFar = 0;
    for (int64_t n = 0; n < 10; ++n) { // the empty table
        Rendered r = render(n);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                double value = r.depth[size_t(y * kWidth + x)];
                // Pixels within 150 px of the centre are table. Outside that ring, background
                // deeper than 1500 is floor; everything else is skipped.
                if (std::hypot(x - 255.5, y - 211.5) < 150) {
                    ++tablePixels;
                    if (value == 0)
                        ++tableZeros;
                    else
                        tableNoise.add(value - planeDepth(table(), x, y));
                } else if (sensor().backgroundDepth(x, y) > 1500) {
                    ++floorPixels;
                    if (value == 0)
                        ++floorZeros;
                    else if (value >= 8000)
                        ++tooFar;
                    else
                        floorNoise.add(value - planeDepth(table(), x, y, -750));
                }
            }
    }
    // The noise has no bias, a spread of 1 to 2, and some holes but fewer than 1 in 200 pixels.
    EXPECT_NEAR(tableNoise.mean(), 0, 0.15);
    EXPECT_GT(tableNoise.deviation(), 1.0);
    EXPECT_LT(tableNoise.deviation(), 2.0);
    EXPECT_GT(tableZeros, 0);
    EXPECT_LT(double(tableZeros) / double(tablePixels), 0.005);
    // The floor is 1.75 m away and dark: noisier, with more holes and some values too far.
    EXPECT_GT(floorNoise.deviation(), 3 * tableNoise.deviation());
    EXPECT_GT(double(floorZeros) / double(floorPixels), 0.01);
    EXPECT_GT(tooFar, 0);
}

TEST_F(SimulatedSensorTest, NothingNearerThanHalfAMetreIsMeasured) {
    // At 8 s the first hand starts coming down from 480 mm above its working height.
    Rendered high = render(240);
    ASSERT_EQ(high.truth.tips.size(), 1u);
    const kinect::Fingertip& tip = high.truth.tips[0];
    EXPECT_LT(-tip.camera.z, 0.5f);
    // Images are row-major, so the rounded pixel (x, y) is at y·kWidth + x.
    size_t i = size_t(std::lround(tip.pixel.y) * kWidth + std::lround(tip.pixel.x));
    EXPECT_EQ(high.depth[i], 0);
    EXPECT_GT(high.infrared[i], 20000); // the light still comes back, strongly
    Rendered low = render(300);
    const kinect::Fingertip& down = low.truth.tips.at(0);
    EXPECT_GT(low.depth[size_t(std::lround(down.pixel.y) * kWidth + std::lround(down.pixel.x))], 900);
}

TEST_F(SimulatedSensorTest, AFrameDependsOnlyOnItsNumber) {
    // A second sensor, built fresh, must give the same images as the shared one, so rendering
    // carries no state from earlier frames.
    kinect::SimulatedSensor other;
    Rendered a = render(1000), again = render(1000);
    std::vector<uint16_t> depth(kWidth * kHeight), infrared(kWidth * kHeight);
    other.render(1000, depth.data(), infrared.data());
    EXPECT_EQ(a.depth, again.depth);
    EXPECT_EQ(a.depth, depth);
    EXPECT_EQ(a.infrared, infrared);
    EXPECT_NE(render(1001).depth, a.depth);
    // A loop later the scene is the same and the noise is not.
    Rendered later = render(1000 + kLoopFrames);
    EXPECT_NE(later.depth, a.depth);
    ASSERT_EQ(later.truth.tips.size(), a.truth.tips.size());
    for (size_t i = 0; i < a.truth.tips.size(); ++i) {
        EXPECT_EQ(later.truth.tips[i].pixel, a.truth.tips[i].pixel);
        EXPECT_EQ(later.truth.tips[i].stroke, a.truth.tips[i].stroke + kinect::timeline::kStrokesPerLoop);
    }
}

TEST_F(SimulatedSensorTest, TouchingTipsShowOnTheTableAndHoveringOnesAboveIt) {
    long touches = 0, hovers = 0;
    // Every fifth frame of one loop.
    for (int64_t n = 0; n < kLoopFrames; n += 5) {
        Rendered r = render(n);
        for (const kinect::Fingertip& tip : r.truth.tips) {
            Point3 p{tip.camera.x, tip.camera.y, tip.camera.z};
            double px = 0, py = 0;
            // The truth's pixel must be the projection of its own camera point.
            project(p, px, py);
            ASSERT_NEAR(tip.pixel.x, px, 1e-3);
            ASSERT_NEAR(tip.pixel.y, py, 1e-3);
            double height = heightAbove(table(), p);
            int x = int(std::lround(px)), y = int(std::lround(py));
            // A tip with depth 0 was not measured; its height is computed but only checked when
            // seen.
            bool seen = r.depth[size_t(y * kWidth + x)] != 0;
            double shown = heightAt(r, x, y);
            if (tip.state == TipState::Touch) {
                ++touches;
                // A touching tip's point lies on the table within 0.5.
                ASSERT_NEAR(height, 0, 0.5) << "frame " << n;
                // The camera sees the top of the pressed fingertip, 0.8 of its width thick.
                if (seen) {
                    EXPECT_GT(shown, 3) << "frame " << n << " hand " << tip.hand << " finger " << tip.finger;
                    EXPECT_LT(shown, 22) << "frame " << n << " hand " << tip.hand << " finger " << tip.finger;
                }
            } else {
                ++hovers;
                // A hovering tip sits at its stated height. The depth image shows the finger's top
                // at least 5 above that point.
                ASSERT_NEAR(height, tip.height, 0.5) << "frame " << n;
                EXPECT_GT(height, 0);
                if (seen) {
                    EXPECT_GT(shown, height + 5) << "frame " << n;
                }
                double t = seconds(n);
                // Between 21.8 s and 27.2 s the heights stay from 30 to 60, with 0.5 of slack on
                // each side.
                if (t > 21.8 && t < 27.2) { // the phase of hovering only
                    EXPECT_GE(height, 29.5) << "frame " << n;
                    EXPECT_LE(height, 60.5) << "frame " << n;
                }
            }
        }
    }
    // Enough touches and hovers were sampled for the checks above to mean something.
    EXPECT_GT(touches, 1000);
    EXPECT_GT(hovers, 300);
}

// Between 5 and 25 mm above the table the depth image shows touching fingertips and nothing
// else (a tip on its way down or up aside): no palm, curled finger, forearm or hovering tip.
TEST_F(SimulatedSensorTest, OnlyTouchingFingertipsComeIntoTheBandJustAboveTheTable) {
    long checked = 0;
    for (int64_t n = 0; n < kLoopFrames; n += 7) {
        Rendered r = render(n);
        // The band mask is 255 where a measured pixel inside the control circle stands 5 to 25
        // above the table.
        cv::Mat band(kHeight, kWidth, CV_8U, cv::Scalar(0));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                if (!inDefaultCircle(x, y) || r.depth[size_t(y * kWidth + x)] == 0)
                    continue;
                double h = heightAt(r, x, y);
                band.at<uint8_t>(y, x) = h >= 5 && h <= 25 ? 255 : 0;
            }
        cv::Mat labels, stats, centroids;
        // Label 0 is the background, so components are counted from 1. Diagonal neighbours join,
        // through 8-connectivity.
        int count = cv::connectedComponentsWithStats(band, labels, stats, centroids, 8);
        for (int c = 1; c < count; ++c) {
            if (stats.at<int>(c, cv::CC_STAT_AREA) < 8)
                continue; // noise and flying pixels come alone or in pairs
            double cx = centroids.at<double>(c, 0), cy = centroids.at<double>(c, 1);
            bool nearTip = false;
            for (const kinect::Fingertip& tip : r.truth.tips)
                if ((tip.state == TipState::Touch || tip.height < 30) &&
                    std::hypot(tip.pixel.x - cx, tip.pixel.y - cy) < 20)
                    nearTip = true;
            EXPECT_TRUE(nearTip) << "frame " << n << ": " << stats.at<int>(c, cv::CC_STAT_AREA)
                                 << " pixels in the band at " << cx << ", " << cy;
        }
        for (const kinect::Fingertip& tip : r.truth.tips) {
            if (tip.state != TipState::Touch)
                continue;
            int inBand = 0;
            for (int dy = -5; dy <= 5; ++dy)
                for (int dx = -5; dx <= 5; ++dx) {
                    int x = int(std::lround(tip.pixel.x)) + dx, y = int(std::lround(tip.pixel.y)) + dy;
                    // The disc of radius 5 holds 81 pixels. At least 10 of them must be in the
                    // band around every touching tip.
                    if (dx * dx + dy * dy <= 25 && band.at<uint8_t>(y, x))
                        ++inBand;
                }
            EXPECT_GE(inBand, 10) << "frame " << n << " stroke " << tip.stroke;
            ++checked;
        }
    }
    EXPECT_GT(checked, 500);
}

TEST_F(SimulatedSensorTest, StrokesKeepTheirNumberFromTouchDownToLiftOffAndAreNeverReused) {
    kinect::SimulatedScene scene;
    EXPECT_EQ(scene.strokesPerLoop(), kinect::timeline::kStrokesPerLoop);
    struct Stroke {
        int64_t first = -1, last = -1, frames = 0;
        int hand = -1, finger = -1;
    };
    std::map<int64_t, Stroke> strokes;
    // Keyed by the second each phase starts: 0, 8, 21, 29 and 45.
    std::map<int, int> mostTouches; // per phase start second
    double closest = 1e9;
    for (int64_t n = 0; n < 2 * kLoopFrames; ++n) {
        kinect::FrameTruth truth = scene.truthAt(n);
        std::vector<const kinect::Fingertip*> touching;
        for (const kinect::Fingertip& tip : truth.tips) {
            if (tip.state != TipState::Touch) {
                // Only touching tips carry a stroke number; all others carry 0.
                EXPECT_EQ(tip.stroke, 0);
                continue;
            }
            touching.push_back(&tip);
            // The map creates a stroke on its first touch and records where and by whom it began.
            // A stroke must stay on the same hand and finger.
            Stroke& s = strokes[tip.stroke];
            if (s.first < 0)
                s.first = n, s.hand = tip.hand, s.finger = tip.finger;
            EXPECT_EQ(s.hand, tip.hand);
            EXPECT_EQ(s.finger, tip.finger);
            s.last = n;
            ++s.frames;
        }
        for (size_t i = 0; i < touching.size(); ++i)
            for (size_t j = i + 1; j < touching.size(); ++j)
                closest = std::min(closest, double(touching[i]->camera.distance(touching[j]->camera)) * 1000);
        double t = seconds(n);
        namespace tl = kinect::timeline;
        bool inPhase =
            (t >= tl::kSingleStart && t < tl::kSingleEnd) || (t >= tl::kHoverStart && t < tl::kHoverEnd) ||
            (t >= tl::kMultiStart && t < tl::kMultiEnd) || (t >= tl::kLoadStart && t < tl::kLoadEnd - 1e-6);
        // Hands appear exactly during the four scripted phases and at no other time.
        EXPECT_EQ(!scene.at(n).hands.empty(), inPhase) << "frame " << n;
        // Each time falls into the phase that contains it, for example 30 s into the one starting
        // at 29.
        int phase = t < 8 ? 0 : t < 21 ? 8 : t < 29 ? 21 : t < 45.6 ? 29 : 45;
        mostTouches[phase] = std::max(mostTouches[phase], int(touching.size()));
        if (t > 22 && t < 27) {
            EXPECT_GE(truth.tips.size(), 6u);
        }
    }
    // Two loops give twice kStrokesPerLoop distinct numbers, so no number is reused.
    EXPECT_EQ(strokes.size(), 2u * kinect::timeline::kStrokesPerLoop);
    std::vector<int64_t> downs;
    for (const auto& [id, s] : strokes) {
        // A stroke seen in every frame from its first to its last has frames equal to last - first
        // + 1. A gap makes frames smaller.
        EXPECT_EQ(s.frames, s.last - s.first + 1) << "stroke " << id << " was interrupted";
        downs.push_back(s.first);
        // A number above kStrokesPerLoop belongs to the second loop. Its stroke is the first
        // loop's one shifted by exactly kLoopFrames.
        if (id > kinect::timeline::kStrokesPerLoop) {
            const Stroke& before = strokes.at(id - kinect::timeline::kStrokesPerLoop);
            EXPECT_EQ(s.first, before.first + kLoopFrames);
            EXPECT_EQ(s.last, before.last + kLoopFrames);
        }
    }
    std::sort(downs.begin(), downs.end());
    // Touch-downs, sorted, are at least 3 frames apart.
    for (size_t i = 1; i < downs.size(); ++i)
        EXPECT_GE(downs[i] - downs[i - 1], 3)
            << "touch-downs at frames " << downs[i - 1] << " and " << downs[i];
    EXPECT_GT(closest, 25) << "mm between two touching tips";
    // The most tips touching at once in each phase: none before 8 s, one in the single-stroke
    // phase, none while hovering, 10 in the multi-touch phase and 48 under load.
    EXPECT_EQ(mostTouches[0], 0);
    EXPECT_EQ(mostTouches[8], 1);
    EXPECT_EQ(mostTouches[21], 0);
    EXPECT_EQ(mostTouches[29], 10);
    EXPECT_EQ(mostTouches[45], 48);
    // The first stroke slides at 100 mm/s from 10.3 s to 13.3 s.
    for (int64_t n = 310; n < 399; ++n) {
        ofVec3f a = scene.truthAt(n).tips.at(0).camera, b = scene.truthAt(n + 1).tips.at(0).camera;
        EXPECT_NEAR(a.distance(b) * 1000, 100.0 / 30, 1e-3) << "frame " << n;
    }
}

TEST_F(SimulatedSensorTest, InfraredShowsTheTableDimAndHandsBrightAtTheDefaultAmplify) {
    // Scales raw infrared so that 65535 / 5 = 13107 shows as 1.0. A table value of 0.1 to 0.3 is
    // then raw 1311 to 3932.
    const double amplify = 5.0 / 65535;
    Rendered r = render(330); // the first stroke
    std::vector<double> tablePixels;
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3)
            if (std::hypot(x - 255.5, y - 211.5) < 150 && std::fabs(heightAt(r, x, y)) < 5)
                tablePixels.push_back(r.infrared[size_t(y * kWidth + x)] * amplify);
    // nth_element finds the median without sorting everything.
    std::nth_element(tablePixels.begin(), tablePixels.begin() + long(tablePixels.size() / 2),
                     tablePixels.end());
    double table = tablePixels[tablePixels.size() / 2];
    EXPECT_GT(table, 0.1);
    EXPECT_LT(table, 0.3);
    const kinect::Fingertip& tip = r.truth.tips.at(0);
    double finger =
        r.infrared[size_t(std::lround(tip.pixel.y) * kWidth + std::lround(tip.pixel.x))] * amplify;
    // Above 0.6 means raw values above about 39321.
    EXPECT_GT(finger, 0.6);
}

TEST_F(SimulatedSensorTest, InfraredFallsWithTheSquareOfTheDistanceAndWithTheAngle) {
    // Two table pixels, the centre and one towards a corner, averaged over patches and frames.
    auto brightness = [&](int cx, int cy) {
        double sum = 0;
        long count = 0;
        for (int64_t n = 0; n < 20; ++n) {
            Rendered r = render(n);
            for (int y = cy - 5; y <= cy + 5; ++y)
                for (int x = cx - 5; x <= cx + 5; ++x)
                    sum += r.infrared[size_t(y * kWidth + x)], ++count;
        }
        return sum / double(count);
    };
    // Lambert falloff: the cosine between the viewing ray and the table's normal, over the squared
    // distance to the point.
    auto expected = [&](int x, int y) {
        Point3 p = pointOf(x, y, planeDepth(table(), x, y));
        double distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        const ofVec3f& n = table().normal;
        double cosine = std::fabs(p.x * n.x + p.y * n.y + p.z * n.z) / distance;
        return cosine / (distance * distance);
    };
    double measured = brightness(400, 100) / brightness(256, 212);
    EXPECT_NEAR(measured, expected(400, 100) / expected(256, 212), 0.01);
    // The corner patch must also be clearly dimmer than the centre, below 85 % of its brightness.
    EXPECT_LT(measured, 0.85);
}
