/*
 * Checks qvBlob's default values, that copies own their point lists and moves carry them, and that
 * the global blob event channels call their listeners in subscription order. The clock is set
 * before the blob is built, because the blob's time stamp comes from it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BlobEvents.h"
#include "Poco/Delegate.h"
#include "TestSupport.h"
#include "qvBlob.h"

TEST(Blob, DefaultRecordIsZeroWhiteAndStampedNow) {
    // A blob built while this clock reads 1234 must carry 1234 as its stamp.
    test::ManualClock clock(1234);
    qvBlob blob;
    EXPECT_TRUE(blob.pts.empty());
    EXPECT_EQ(blob.nPts, 0);
    EXPECT_EQ(blob.id, 0);
    EXPECT_EQ(blob.cid, 0);
    for (float v : {blob.area, blob.length, blob.angle, blob.speed, blob.age, blob.sitting, blob.downTime})
        EXPECT_EQ(v, 0.f);
    EXPECT_EQ(blob.boundingRect, ofRectangle(0, 0, 0, 0));
    EXPECT_EQ(blob.box, ofRectangle(0, 0, 0, 0));
    EXPECT_EQ(blob.centroid, ofVec3f(0, 0, 0));
    EXPECT_EQ(blob.displacement, ofVec2f(0, 0));
    EXPECT_FALSE(blob.hole);
    EXPECT_EQ(blob.color, 0xFFFFFF);
    EXPECT_EQ(blob.timeStamp, 1234.f);
}

TEST(Blob, CopiesOwnTheirPointsAndMovesTakeThem) {
    qvBlob blob;
    blob.pts = {{1, 2, 0}, {3, 4, 0}};
    blob.nPts = 2;
    blob.id = 203;
    qvBlob copy = blob;
    // Changing the copy's point leaves the original at 1, so the copy has a list of its own.
    copy.pts[0].x = 99;
    EXPECT_EQ(blob.pts[0].x, 1.f);
    EXPECT_EQ(copy.id, 203);
    qvBlob moved = std::move(copy);
    EXPECT_EQ(moved.pts.size(), 2u);
    EXPECT_EQ(moved.pts[0].x, 99.f);
    qvBlob assigned;
    assigned = blob;
    EXPECT_EQ(assigned.pts.size(), 2u);
    EXPECT_EQ(assigned.nPts, 2);
}

namespace {

struct Recorder {
    std::vector<std::string> calls;
    void first(const void*, qvBlob& blob) { calls.push_back("first " + std::to_string(blob.id)); }
    void second(const void* sender, qvBlob& blob) {
        calls.push_back("second " + std::to_string(blob.id) + (sender ? " with sender" : ""));
    }
};

} // namespace

TEST(BlobEvents, ListenersRunInSubscriptionOrderOnEachChannel) {
    Recorder r;
    // second is subscribed before first, so the expected order is the reverse of the method names.
    blobHeldEvent += Poco::delegate(&r, &Recorder::second);
    blobHeldEvent += Poco::delegate(&r, &Recorder::first);
    qvBlob blob;
    blob.id = 207;
    // A null sender leaves out the "with sender" suffix.
    blobHeldEvent.notify(nullptr, blob);
    blobAddedEvent.notify(nullptr, blob); // nobody listens there
    // The channels are global, so the listeners are removed before r goes out of scope; the notify
    // after removal must record nothing more.
    blobHeldEvent -= Poco::delegate(&r, &Recorder::second);
    blobHeldEvent -= Poco::delegate(&r, &Recorder::first);
    blobHeldEvent.notify(nullptr, blob);
    EXPECT_EQ(r.calls, (std::vector<std::string>{"second 207", "first 207"}));
}
