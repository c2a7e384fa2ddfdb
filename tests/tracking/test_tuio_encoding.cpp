/*
 * Tests qvTUIO::encodeProfile for the 2Dblb profile. Each test encodes a frame of blobs, decodes
 * every bundle with the tests' own decoder and reads back the set, alive and fseq messages. The
 * helpers frame and single run that path, checking that each datagram is at most 4096 bytes;
 * single also checks that the frame took one bundle. The tests cover message order and argument
 * values, the hot-area filter with its open edges, and how flips mirror position, angle and
 * motion. They also cover the angle range, pixel positions when the image size is 0, and how large
 * frames are shared out across bundles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "OscDecoder.h"
#include "TuioFrames.h"
#include "ofxOscPacket.h"
#include "qvTUIO.h"

using tuiotest::blobAt;
using tuiotest::command;
using tuiotest::ints;

namespace {

// The whole normalised image: from (0, 0) with width and height 1. A blob's position divided by
// the image size is tested against this area.
const ofRectangle wholeArea(0, 0, 1, 1);

// One frame as a client receives it: every bundle decoded by the tests' own decoder.
std::vector<osctest::Packet> frame(const std::map<int, qvBlob>& blobs, int number = 1, float w = 640,
                                   float h = 480, bool flipH = false, bool flipV = false,
                                   const ofRectangle& hot = wholeArea) {
    std::vector<osctest::Packet> packets;
    TuioFrame packed = qvTUIO::encodeProfile("2Dblb", blobs, number, w, h, flipH, flipV, hot);
    for (const ofxOscBundle& bundle : packed.bundles) {
        std::vector<char> bytes;
        ofxOscEncode(bundle, bytes);
        // An oversized datagram is recorded as a failure, but it is still decoded and kept so the
        // caller's checks run.
        EXPECT_LE(bytes.size(), 4096u);
        packets.push_back(osctest::decode(bytes));
    }
    return packets;
}

osctest::Packet single(const std::map<int, qvBlob>& blobs, float w = 640, float h = 480, bool flipH = false,
                       bool flipV = false, const ofRectangle& hot = wholeArea) {
    auto packets = frame(blobs, 1, w, h, flipH, flipV, hot);
    EXPECT_EQ(packets.size(), 1u);
    // An empty frame gives a default Packet, so the caller's checks fail on its content instead of
    // reading past packets.
    return packets.empty() ? osctest::Packet{} : packets[0];
}

// Returns the ints of the first alive message. A packet without one is recorded as a failure and
// gives an empty list.
std::vector<int> aliveIds(const osctest::Packet& packet) {
    for (const auto& m : packet.messages)
        if (command(m) == "alive")
            return ints(m);
    ADD_FAILURE() << "no alive message";
    return {};
}

} // namespace

TEST(TuioEncoding, SetsInIdentifierOrderThenAliveThenFseq) {
    // std::map orders by key, so 201 comes first whatever the listed order, and the sets must
    // follow that order.
    std::map<int, qvBlob> blobs = {{205, blobAt(205, 320, 120)}, {201, blobAt(201, 64, 48)}};
    osctest::Packet p = frame(blobs, 17).at(0);
    ASSERT_TRUE(p.bundle);
    ASSERT_EQ(p.messages.size(), 4u);
    for (const auto& m : p.messages)
        EXPECT_EQ(m.address, "/tuio/2Dblb");

    const osctest::Message& first = p.messages[0];
    EXPECT_EQ(command(first), "set");
    // A set carries the command, the identifier as an int and eleven floats.
    EXPECT_EQ(first.typeTags, "sifffffffffff");
    EXPECT_EQ(first.args[1].i, 201);
    EXPECT_EQ(p.messages[1].args[1].i, 205);

    // Blob 205: centroid (320, 120) of 640 x 480, box 64 x 24, area 1200, moved (3.2, -4.8),
    // speed 0.96 pixels per millisecond, angle 0.5.
    const std::vector<osctest::Argument>& a = p.messages[1].args;
    // Worked from the blob: 320 / 640 = 0.5 and 120 / 480 = 0.25, then the angle 0.5, then 64 /
    // 640 = 0.1 and 24 / 480 = 0.05. The area is divided by 640 * 480 = 307200, the motion gives
    // 3.2 / 640 = 0.005 and -4.8 / 480 = -0.01, and the speed is divided by 307200 like the area.
    const float expected[11] = {0.5f, 0.25f, 0.5f, 0.1f, 0.05f, 1200.f / 307200.f, 0.005f, -0.01f, 0,
                                0.96f / 307200.f, 0};
    for (int i = 0; i < 11; ++i)
        EXPECT_FLOAT_EQ(a[size_t(2 + i)].f, expected[i]) << "argument " << 2 + i;

    EXPECT_EQ(command(p.messages[2]), "alive");
    EXPECT_EQ(p.messages[2].typeTags, "sii");
    EXPECT_EQ(ints(p.messages[2]), (std::vector<int>{201, 205}));
    EXPECT_EQ(command(p.messages[3]), "fseq");
    EXPECT_EQ(p.messages[3].typeTags, "si");
    EXPECT_EQ(p.messages[3].args[1].i, 17);
}

TEST(TuioEncoding, AnEmptyMapStillSendsAliveAndFseq) {
    osctest::Packet p = single({});
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(command(p.messages[0]), "alive");
    EXPECT_EQ(p.messages[0].typeTags, "s");
    EXPECT_EQ(command(p.messages[1]), "fseq");
}

TEST(TuioEncoding, OnlyBlobsStrictlyInsideTheHotAreaAreSent) {
    // Each position is tried against the whole area, against the centre quarter and against that
    // same quarter given with negative width and height. Points on an edge count as outside.
    struct Case {
        float x, y; // pixels of 640 x 480
        bool sentWhole, sentCentre;
    } cases[] = {
        {320, 240, true, true},  // the middle
        {640, 240, false, false}, // x = 1 exactly
        {0, 240, false, false},  // x = 0 exactly
        {320, 480, false, false}, // y = 1 exactly
        {700, 240, false, false}, // outside the image
        {160, 240, true, false},  // x = 0.25 exactly: on the centre area's edge
        {161, 120, true, false},  // y = 0.25 exactly
        {161, 121, true, true},   // just inside the centre area
        {479, 359, true, true},
        {480, 359, true, false},  // x = 0.75
    };
    const ofRectangle centre(0.25f, 0.25f, 0.5f, 0.5f);
    const ofRectangle centreBackwards(0.75f, 0.75f, -0.5f, -0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        std::map<int, qvBlob> blobs = {{200, blobAt(200, c.x, c.y)}};
        EXPECT_EQ(aliveIds(single(blobs)).size(), c.sentWhole ? 1u : 0u);
        // Three messages mean a set plus alive and fseq; two mean only alive and fseq.
        EXPECT_EQ(single(blobs, 640, 480, false, false, centre).messages.size(), c.sentCentre ? 3u : 2u);
        EXPECT_EQ(aliveIds(single(blobs, 640, 480, false, false, centreBackwards)).size(),
                  c.sentCentre ? 1u : 0u)
            << "a rectangle of negative size covers the same area";
    }
}

TEST(TuioEncoding, ABlobExactlyAtTheOriginIsNeverSent) {
    // The area from -1 to 2 holds (0, 0) strictly inside, so the hot area cannot be what drops
    // blob 200. Blob 201 at (0, 5) differs only in y and is kept.
    const ofRectangle everywhere(-1, -1, 3, 3);
    std::map<int, qvBlob> blobs = {{200, blobAt(200, 0, 0)}, {201, blobAt(201, 0, 5)}};
    EXPECT_EQ(aliveIds(single(blobs, 640, 480, false, false, everywhere)), (std::vector<int>{201}));
}

TEST(TuioEncoding, FlipsMirrorPositionAngleAndMotion) {
    const float angle = 0.5f;
    // The mirrored angles as TUIO carries them, in [0, 2 pi): -a is 2 pi - a, -(pi - a) is pi + a.
    struct Case {
        bool flipH, flipV;
        float x, y, a, X, Y;
    } cases[] = {
        {false, false, 0.25f, 0.125f, angle, 0.005f, -0.01f},
        {true, false, 0.75f, 0.125f, float(2 * M_PI - angle), -0.005f, -0.01f},
        {false, true, 0.25f, 0.875f, float(M_PI - angle), 0.005f, 0.01f},
        {true, true, 0.75f, 0.875f, float(M_PI + angle), -0.005f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flipH) + std::to_string(c.flipV));
        // The blob came from (156.8, 64.8): it moved by its displacement (3.2, -4.8).
        qvBlob now = blobAt(200, 160, 60), before = blobAt(200, 156.8f, 64.8f);
        // Worked position: 160 / 640 = 0.25 and 60 / 480 = 0.125. A horizontal flip gives 1 - 0.25
        // = 0.75 and turns the angle to 2 pi - 0.5. A vertical flip gives 1 - 0.125 = 0.875 and
        // turns it to pi - 0.5. Each flip negates its own motion component.
        osctest::Packet nowSent = single({{200, now}}, 640, 480, c.flipH, c.flipV);
        osctest::Packet beforeSent = single({{200, before}}, 640, 480, c.flipH, c.flipV);
        const auto& a = nowSent.messages.at(0).args;
        const auto& b = beforeSent.messages.at(0).args;
        EXPECT_FLOAT_EQ(a[2].f, c.x);
        EXPECT_FLOAT_EQ(a[3].f, c.y);
        EXPECT_FLOAT_EQ(a[4].f, c.a);
        EXPECT_FLOAT_EQ(a[8].f, c.X);
        EXPECT_FLOAT_EQ(a[9].f, c.Y);
        // Encoding the earlier position as well and subtracting checks that the motion is mirrored
        // together with the position, not only in sign.
        EXPECT_NEAR(a[8].f, a[2].f - b[2].f, 1e-6) << "X is the motion of the sent x";
        EXPECT_NEAR(a[9].f, a[3].f - b[3].f, 1e-6) << "Y is the motion of the sent y";
        EXPECT_FLOAT_EQ(a[11].f, 0.96f / 307200.f) << "the speed has no direction";
    }
    // At the centre both flips leave the position alone.
    osctest::Packet p = single({{200, blobAt(200, 320, 240)}}, 640, 480, true, true);
    // (320, 240) maps to (0.5, 0.5), which 1 - x and 1 - y leave unchanged.
    EXPECT_FLOAT_EQ(p.messages[0].args[2].f, 0.5f);
    EXPECT_FLOAT_EQ(p.messages[0].args[3].f, 0.5f);
}

TEST(TuioEncoding, EverySentAngleLiesInTheProtocolsRangeAndPointsWhereTheMirroredAngleDoes) {
    // OpenCV's measures (0 up to a quarter turn, and below 0 in older versions), the ends of
    // the range, and a hair beside 0 on either side.
    const double angles[] = {
        0,        1e-9, -1e-9, 1e-6, 0.5, M_PI / 2 - 1e-6, M_PI / 2, -M_PI / 2, M_PI, 2 * M_PI - 1e-7,
        2 * M_PI, 7.5,  -7.5,
    };
    for (double blobAngle : angles)
        for (int flips = 0; flips < 4; ++flips) {
            // flips runs from 0 to 3, and its two bits choose the horizontal and vertical flips,
            // so all four pairs are tried.
            const bool flipH = flips & 1, flipV = flips & 2;
            SCOPED_TRACE("angle " + std::to_string(blobAngle) + (flipH ? ", flip h" : "") +
                         (flipV ? ", flip v" : ""));
            qvBlob blob = blobAt(200, 160, 60);
            blob.angle = float(blobAngle);
            // The angle as the flips mirror it: "flip vertically" takes a to pi - a, "flip
            // horizontally" to -a.
            double mirrored = double(blob.angle);
            if (flipV)
                mirrored = M_PI - mirrored;
            if (flipH)
                mirrored = -mirrored;
            const osctest::Packet sentPacket = single({{200, blob}}, 640, 480, flipH, flipV);
            const osctest::Message& set = sentPacket.messages.at(0);
            ASSERT_EQ(set.typeTags, "sifffffffffff");
            const double sent = set.args[4].f;
            EXPECT_GE(sent, 0.0);
            EXPECT_LT(sent, 2 * M_PI);
            // -0.0 compares equal to 0, so EXPECT_GE alone would let a negative zero through;
            // signbit catches it.
            EXPECT_FALSE(std::signbit(sent)) << "no negative zero";
            // The same direction: the difference is a whole number of turns.
            const double turn = std::remainder(sent - mirrored, 2 * M_PI);
            EXPECT_NEAR(turn, 0.0, 1e-6) << "sent " << sent << " for " << mirrored;
        }
}

TEST(TuioEncoding, WithoutASizePositionsStayInPixels) {
    const ofRectangle everywhere(-1000, -1000, 3000, 3000);
    // With width and height 0, the positions are expected to stay in pixels, so the hot area is
    // widened enough to contain (320, 120).
    osctest::Packet p = single({{200, blobAt(200, 320, 120)}}, 0, 0, false, false, everywhere);
    EXPECT_FLOAT_EQ(p.messages.at(0).args[2].f, 320.f);
    EXPECT_FLOAT_EQ(p.messages.at(0).args[3].f, 120.f);
    EXPECT_TRUE(std::isinf(p.messages[0].args[5].f)) << "sizes are divided as they stand";
}

TEST(TuioEncoding, FortyFiveBlobsFitOneBundleAndMoreAreSharedOut) {
    auto fits = tuiotest::manyBlobs(45);
    ASSERT_EQ(frame(fits).size(), 1u);
    EXPECT_EQ(aliveIds(frame(fits)[0]).size(), 45u);
    EXPECT_EQ(frame(tuiotest::manyBlobs(46)).size(), 2u);
}

TEST(TuioEncoding, ALargeFrameArrivesInBundlesThatAClientCanRead) {
    auto blobs = tuiotest::manyBlobs(300);
    std::vector<int> all;
    for (const auto& entry : blobs)
        all.push_back(entry.first);
    std::vector<osctest::Packet> packets = frame(blobs, 5); // each checked to be at most 4096 bytes
    // Every bundle repeats the alive list of all 300 identifiers, which leaves less room for sets;
    // the test requires at least 7 bundles.
    ASSERT_GE(packets.size(), 7u);
    std::vector<int> sets;
    for (const osctest::Packet& p : packets) {
        ASSERT_GE(p.messages.size(), 3u);
        // All but the last two messages are sets. Their identifiers are gathered across bundles so
        // that the final check sees each one once and in order.
        for (size_t i = 0; i + 2 < p.messages.size(); ++i) {
            ASSERT_EQ(command(p.messages[i]), "set");
            sets.push_back(p.messages[i].args[1].i);
        }
        EXPECT_EQ(ints(p.messages[p.messages.size() - 2]), all) << "every bundle has the full alive list";
        EXPECT_EQ(command(p.messages.back()), "fseq");
        EXPECT_EQ(p.messages.back().args[1].i, 5);
    }
    EXPECT_EQ(sets, all) << "every blob once, in identifier order";
}
