// Frames of every size as the TUIO reference client reads them: datagrams it can receive, a
// bounded number of them per frame, and after every frame exactly the blobs that frame sent.

#include <gtest/gtest.h>

#include <algorithm>

#include "TuioClientModel.h"
#include "TuioFrames.h"
#include "ofxOscPacket.h"
#include "qvTUIO.h"

namespace {

// The blobs that 16 bundles of 4096 bytes carry with their full alive list.
constexpr size_t framesCap = 384;

struct Sent {
    size_t datagrams = 0, bytes = 0, largest = 0;
};

// Encodes one frame as the sender does and hands its datagrams to the client in order.
Sent deliver(tuiotest::TuioClientModel& client, const std::map<int, qvBlob>& blobs, int fseq) {
    Sent sent;
    for (const ofxOscBundle& bundle :
         qvTUIO::encodeProfile("2Dblb", blobs, fseq, 640, 480, false, false, ofRectangle(0, 0, 1, 1))
             .bundles) {
        std::vector<char> bytes;
        ofxOscEncode(bundle, bytes);
        ++sent.datagrams;
        sent.bytes += bytes.size();
        sent.largest = std::max(sent.largest, bytes.size());
        client.receive(bytes);
    }
    return sent;
}

// What the client must hold after a frame of these blobs: the oldest ones that fit, at their
// normalised positions.
void expectHolds(const tuiotest::TuioClientModel& client, const std::map<int, qvBlob>& blobs) {
    size_t expected = std::min(blobs.size(), framesCap);
    ASSERT_EQ(client.blobs().size(), expected);
    auto held = client.blobs().begin();
    for (auto it = blobs.begin(); held != client.blobs().end(); ++it, ++held) {
        ASSERT_EQ(held->first, it->first) << "the oldest identifiers first";
        EXPECT_FLOAT_EQ(held->second.at(0), it->second.centroid.x / 640);
        EXPECT_FLOAT_EQ(held->second.at(1), it->second.centroid.y / 480);
    }
}

} // namespace

TEST(TuioClient, EveryFrameSizeArrivesReadableAndBoundedAndDecodesToWhatWasSent) {
    struct Case {
        int blobs;
        size_t datagrams; // of the first frame
    } cases[] = {{0, 1}, {1, 1}, {45, 1}, {46, 2}, {300, 10}, {787, 16}, {788, 16}, {2000, 16}, {10000, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.blobs) + " blobs");
        tuiotest::TuioClientModel client;
        std::map<int, qvBlob> first = tuiotest::manyBlobs(c.blobs);
        // The next frame: every other blob has gone and the rest moved one pixel.
        std::map<int, qvBlob> second;
        for (auto [id, blob] : first)
            if (id % 2 == 0) {
                blob.centroid.x += 1;
                second.emplace(id, blob);
            }
        const std::map<int, qvBlob>* frames[] = {&first, &second, nullptr};
        for (int fseq = 1; fseq <= 3; ++fseq) {
            SCOPED_TRACE("frame " + std::to_string(fseq));
            const std::map<int, qvBlob> none;
            const std::map<int, qvBlob>& blobs = frames[fseq - 1] ? *frames[fseq - 1] : none;
            Sent sent = deliver(client, blobs, fseq);
            EXPECT_LE(sent.largest, 4096u);
            EXPECT_LE(sent.datagrams, tuioFrameBundles);
            EXPECT_LE(sent.bytes, tuioFrameBundles * 4096);
            if (fseq == 1) {
                EXPECT_EQ(sent.datagrams, c.datagrams);
            }
            expectHolds(client, blobs);
            EXPECT_EQ(client.lastFseq(), fseq);
        }
        EXPECT_EQ(client.crashes(), 0u);
        EXPECT_EQ(client.lateFrames(), 0u);
        EXPECT_EQ(client.problems(), std::vector<std::string>());
    }
}

TEST(TuioClient, HalfwayThroughASharedFrameTheClientHoldsOnlyLiveBlobs) {
    tuiotest::TuioClientModel client;
    std::map<int, qvBlob> before = tuiotest::manyBlobs(300);
    deliver(client, before, 1);
    // Blob 200 goes and blob 600 comes: the first bundle of the next frame already removes 200,
    // before the sets of the later bundles arrive.
    std::map<int, qvBlob> after = before;
    after.erase(200);
    after[600] = tuiotest::blobAt(600, 100, 100);
    auto bundles =
        qvTUIO::encodeProfile("2Dblb", after, 2, 640, 480, false, false, ofRectangle(0, 0, 1, 1)).bundles;
    ASSERT_GT(bundles.size(), 2u);
    std::vector<char> bytes;
    ofxOscEncode(bundles[0], bytes);
    client.receive(bytes);
    EXPECT_EQ(client.blobs().count(200), 0u);
    EXPECT_EQ(client.blobs().size(), 299u) << "the rest keep their last values until their set comes";
    EXPECT_FALSE(client.frameComplete());
    for (size_t i = 1; i < bundles.size(); ++i) {
        ofxOscEncode(bundles[i], bytes);
        client.receive(bytes);
    }
    EXPECT_TRUE(client.frameComplete());
    expectHolds(client, after);
    EXPECT_EQ(client.problems(), std::vector<std::string>());
}
