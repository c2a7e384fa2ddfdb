/*
 * Drives BlobTracker by hand with blobs placed as a contour finder would report them, on a manual
 * clock, and records the four global blob events. Each step moves the clock first and then calls
 * track, so the time between steps is exact. The tests check identifiers from 200 up, event order
 * and held timing. They also check conflicts between claimants, smoothing by elapsed time and the
 * nearest-neighbour search on its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BlobEvents.h"
#include "BlobTracker.h"
#include "ContourFinder.h"
#include "Poco/Delegate.h"
#include "TestSupport.h"
#include "ofMath.h"

namespace {

// One recorded event: its channel, the blob's identifier and the sitting time the listener saw.
struct Event {
    std::string kind;
    int id;
    float sitting;
};

// Listens to the four channels while it lives.
struct EventLog {
    std::vector<Event> events;
    // Subscribing here and unsubscribing in the destructor keeps the global channels from calling
    // a log that no longer exists.
    EventLog() {
        blobAddedEvent += Poco::delegate(this, &EventLog::added);
        blobRemovedEvent += Poco::delegate(this, &EventLog::removed);
        blobMovedEvent += Poco::delegate(this, &EventLog::moved);
        blobHeldEvent += Poco::delegate(this, &EventLog::held);
    }
    ~EventLog() {
        blobAddedEvent -= Poco::delegate(this, &EventLog::added);
        blobRemovedEvent -= Poco::delegate(this, &EventLog::removed);
        blobMovedEvent -= Poco::delegate(this, &EventLog::moved);
        blobHeldEvent -= Poco::delegate(this, &EventLog::held);
    }
    void added(const void*, qvBlob& b) { events.push_back({"added", b.id, b.sitting}); }
    void removed(const void*, qvBlob& b) { events.push_back({"removed", b.id, b.sitting}); }
    void moved(const void*, qvBlob& b) { events.push_back({"moved", b.id, b.sitting}); }
    void held(const void*, qvBlob& b) { events.push_back({"held", b.id, b.sitting}); }

    std::vector<std::string> summary() const {
        std::vector<std::string> out;
        for (const Event& e : events)
            out.push_back(e.kind + " " + std::to_string(e.id));
        return out;
    }
    int count(const std::string& kind) const {
        int n = 0;
        for (const Event& e : events)
            n += e.kind == kind;
        return n;
    }
};

// Identifier -1 marks a blob not yet tracked; the box is placed at the centroid and the area is w
// * h.
qvBlob found(float x, float y, float w = 10, float h = 6) {
    qvBlob blob;
    blob.id = -1;
    blob.centroid.set(x, y, 0);
    blob.box.set(x, y, w, h);
    blob.area = w * h;
    return blob;
}

// A tracker on a clock that starts at 10 s and moves only when told, fed by hand.
struct Tracking : testing::Test {
    // Declared first, so the clock exists before the finder and tracker are built and outlives
    // both.
    test::ManualClock clock{10000};
    ContourFinder finder;
    BlobTracker tracker;
    EventLog log;

    // The clock moves before track, so afterMs is exactly the time the tracker sees between steps.
    void step(std::vector<qvBlob> blobs, uint64_t afterMs = 20) {
        clock.advanceMillis(afterMs);
        finder.blobs = std::move(blobs);
        tracker.track(&finder);
    }
    const qvBlob& tracked(size_t i) { return tracker.getBlobs().at(i); }
    std::vector<int> ids() {
        std::vector<int> out;
        for (const qvBlob& b : tracker.getBlobs())
            out.push_back(b.id);
        return out;
    }
    std::vector<int> mapIds() {
        std::vector<int> out;
        // Also checks that each map key equals the identifier stored in its blob.
        for (const auto& [id, blob] : tracker.getBlobMap()) {
            EXPECT_EQ(blob.id, id);
            out.push_back(id);
        }
        return out;
    }
};

} // namespace

TEST(BlobTracker, ParametersAsThePanelShowsThem) {
    BlobTracker tracker;
    ofParameterGroup& group = tracker.getParameters();
    EXPECT_EQ(group.getName(), "Blob Tracker");
    ASSERT_EQ(group.size(), 3u);
    const char* names[] = {"position smooth", "size smooth", "angle smooth"};
    // Position smoothing starts at 0.05; size and angle start at 0.
    const float defaults[] = {0.05f, 0, 0};
    for (size_t i = 0; i < 3; ++i) {
        auto& p = group.get<float>(names[i]);
        EXPECT_EQ(group[i].getName(), names[i]);
        EXPECT_FLOAT_EQ(p.get(), defaults[i]);
        EXPECT_EQ(p.getMin(), 0.f);
        EXPECT_EQ(p.getMax(), 1.f);
    }
}

TEST_F(Tracking, FirstBlobsAreBornInFinderOrderWithRandomColours) {
    // Seeding before the step fixes the colours the tracker draws for new blobs.
    ofSeedRandom(99);
    step({found(10, 10), found(50, 10), found(90, 10)});
    EXPECT_EQ(ids(), (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(mapIds(), (std::vector<int>{200, 201, 202}));
    EXPECT_EQ(log.summary(), (std::vector<std::string>{"added 200", "added 201", "added 202"}));
    ofSeedRandom(99); // the same draws again: red, green, blue for each blob in turn
    for (size_t i = 0; i < 3; ++i) {
        const qvBlob& b = tracked(i);
        int r = int(ofRandom(0, 255)), g = int(ofRandom(0, 255)), bl = int(ofRandom(0, 255));
        // Three draws per blob in birth order, packed as red, green and blue bytes.
        EXPECT_EQ(b.color, r << 16 | g << 8 | bl);
        EXPECT_EQ(b.age, 0.f);
        EXPECT_EQ(b.sitting, 0.f);
        EXPECT_EQ(b.speed, 0.f);
        // The clock starts at 10 s and the step adds 20 ms, so the birth is at 10.02 s.
        EXPECT_FLOAT_EQ(b.downTime, 10.02f);
    }
    EXPECT_EQ(finder.blobs[0].id, -1) << "the finder's own list stays untouched";
}

TEST_F(Tracking, AStillBlobFiresMovedEachStepThenHeldOnce) {
    step({found(40, 40)});
    // The birth events are cleared, so only the following steps are counted.
    log.events.clear();
    for (int i = 0; i < 14; ++i) // 2.1 s in steps of 150 ms
        step({found(40, 40)}, 150);
    // Each step gives exactly one event: held takes the place of moved on the step where it fires.
    ASSERT_EQ(log.events.size(), 14u);
    EXPECT_EQ(log.count("held"), 1);
    EXPECT_EQ(log.count("moved"), 13);
    // The seventh step is the first with more than a second since the birth.
    EXPECT_EQ(log.events[5].kind, "moved");
    EXPECT_EQ(log.events[6].kind, "held");
    // 7 x 150 ms = 1.05 s since birth is the first time past one second; the sixth step was at 0.9
    // s.
    EXPECT_NEAR(log.events[6].sitting, 1.05f, 1e-3);
    EXPECT_EQ(tracked(0).sitting, -1.f) << "disarmed after its held event";
    EXPECT_EQ(tracked(0).id, 200);
    // 14 steps of 150 ms since birth.
    EXPECT_NEAR(tracked(0).age, 2.1f, 1e-3);
}

TEST_F(Tracking, TheHeldStepLeavesTheSittingTimeInTheMapsCopy) {
    step({found(40, 40)});
    // One 1.2 s step passes the second at once; the event and the map see 1.2, while the list's
    // blob is already disarmed at -1.
    step({found(40, 40)}, 1200);
    EXPECT_EQ(log.count("held"), 1);
    EXPECT_EQ(tracked(0).sitting, -1.f);
    EXPECT_NEAR(tracker.getBlobMap().at(200).sitting, 1.2f, 1e-3);
}

TEST_F(Tracking, AFastBlobIsDisarmedForGood) {
    tracker.positionSmooth = 0; // follow at once, so that speed is the raw motion
    step({found(40, 40)});
    // 69 pixels over 10 ms.
    step({found(40 + 69, 40)}, 10); // 6.9 pixels per millisecond: still slow
    EXPECT_GT(tracked(0).sitting, 0.f);
    // 70 pixels over 10 ms gives a speed of 7, which disarms the blob.
    step({found(40 + 69 + 70, 40)}, 10); // 7 pixels per millisecond
    EXPECT_FLOAT_EQ(tracked(0).speed, 7.f);
    EXPECT_EQ(tracked(0).sitting, -1.f);
    // Two seconds standing still at x 179 then bring no held event: once disarmed, a blob stays
    // so.
    for (int i = 0; i < 20; ++i)
        step({found(179, 40)}, 100);
    EXPECT_EQ(log.count("held"), 0);
    EXPECT_EQ(tracked(0).sitting, -1.f);
}

TEST_F(Tracking, NothingFoundRemovesEveryTrackedBlob) {
    step({found(10, 10), found(50, 10)});
    log.events.clear();
    step({});
    // Removals follow the tracked order.
    EXPECT_EQ(log.summary(), (std::vector<std::string>{"removed 200", "removed 201"}));
    EXPECT_TRUE(tracker.getBlobs().empty());
    EXPECT_TRUE(tracker.getBlobMap().empty());
}

TEST_F(Tracking, TheNearerClaimantWinsAConflict) {
    tracker.positionSmooth = 0;
    step({found(100, 100), found(120, 100)}); // A = 200, B = 201
    log.events.clear();
    // F at 112 is 12 from A and 8 from B, so B keeps its identifier and A is removed; G is born as
    // 202. Events come as removed, moved, added.
    step({found(112, 100), found(300, 300)}); // F nearer to B; G far from both
    EXPECT_EQ(log.summary(), (std::vector<std::string>{"removed 200", "moved 201", "added 202"}));
    EXPECT_EQ(ids(), (std::vector<int>{201, 202}));
    EXPECT_EQ(mapIds(), (std::vector<int>{201, 202}));
    // positionSmooth 0 puts B exactly on F.
    EXPECT_FLOAT_EQ(tracked(0).centroid.x, 112.f);
}

TEST_F(Tracking, AtEqualDistanceTheFirstClaimantKeepsTheBlob) {
    step({found(100, 100), found(120, 100)});
    log.events.clear();
    // F at 110 is 10 from both; 200 claimed first, so it keeps F and 201 goes.
    step({found(110, 100), found(300, 300)});
    EXPECT_EQ(log.summary(), (std::vector<std::string>{"removed 201", "moved 200", "added 202"}));
    EXPECT_EQ(ids(), (std::vector<int>{200, 202}));
}

TEST_F(Tracking, ALoserIsRemovedEvenWhenAnotherBlobWasFreeAndThatOneIsBornAgain) {
    step({found(100, 100), found(104, 100)}); // A = 200, B = 201
    log.events.clear();
    // Both are nearest to F; B is nearer, so A goes, and G, near A, is born anew.
    step({found(103, 100), found(90, 100)});
    // F at 103 is 3 from A and 1 from B; G at 90 is 10 from A, yet A is removed rather than moved
    // to G.
    EXPECT_EQ(log.summary(), (std::vector<std::string>{"removed 200", "moved 201", "added 202"}));
}

TEST_F(Tracking, PositionsAreSmoothedByTimeAndSizesFollowAtOnce) {
    step({found(100, 100, 10, 6)});
    // position smooth 0.05 s, dt 0.025 s: half way.
    step({found(120, 80, 20, 12)}, 25);
    const qvBlob& b = tracked(0);
    // 100 + (120 - 100) / 2 = 110, and y 100 + (80 - 100) / 2 = 90; the box position follows the
    // centroid.
    EXPECT_FLOAT_EQ(b.centroid.x, 110.f);
    EXPECT_FLOAT_EQ(b.centroid.y, 90.f);
    EXPECT_FLOAT_EQ(b.box.x, 110.f);
    EXPECT_FLOAT_EQ(b.box.y, 90.f);
    EXPECT_FLOAT_EQ(b.box.width, 20.f) << "size smooth 0 follows the contour";
    EXPECT_FLOAT_EQ(b.box.height, 12.f);
    // Displacement is the smoothed move, 10 and -10, not the raw 20 and -20.
    EXPECT_FLOAT_EQ(b.displacement.x, 10.f);
    EXPECT_FLOAT_EQ(b.displacement.y, -10.f);
    // Speed is in pixels per millisecond: the smoothed move of about 14.14 pixels over 25 ms.
    EXPECT_FLOAT_EQ(b.speed, std::sqrt(200.f) / 25);
    EXPECT_FLOAT_EQ(b.area, 240.f) << "the rest comes from the found blob";

    step({found(200, 80, 20, 12)}, 50); // dt >= smoothing time: all the way
    EXPECT_FLOAT_EQ(tracked(0).centroid.x, 200.f);

    tracker.sizeSmooth = 0.1f;
    step({found(200, 80, 40, 12)}, 25); // a quarter of the way
    // 0.025 / 0.1 is a quarter: 20 + (40 - 20) / 4 = 25.
    EXPECT_FLOAT_EQ(tracked(0).box.width, 25.f);
}

TEST_F(Tracking, ZeroSmoothingJumps) {
    tracker.positionSmooth = 0;
    step({found(100, 100)});
    // Even a 1 ms step jumps the whole 30 pixels.
    step({found(130, 100)}, 1);
    EXPECT_FLOAT_EQ(tracked(0).centroid.x, 130.f);
}

TEST_F(Tracking, ASecondStepInTheSameMillisecondDoesNothing) {
    step({found(100, 100)});
    log.events.clear();
    // 300 microseconds leave the millisecond count unchanged, so this track call must be skipped.
    clock.advanceMicros(300);
    finder.blobs = {found(150, 100), found(10, 10)};
    tracker.track(&finder);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(ids(), (std::vector<int>{200}));
    // Neither the move nor the new blob was applied.
    EXPECT_FLOAT_EQ(tracked(0).centroid.x, 100.f);
    // The skipped step did not move the time base: the next step measures from the last one.
    tracker.positionSmooth = 0;
    // The clock is now 10.3 ms past the last applied step; 20 pixels over the 10 whole
    // milliseconds gives 2.
    step({found(120, 100)}, 10);
    EXPECT_FLOAT_EQ(tracked(0).speed, 2.f) << "10 whole milliseconds since the last step";
}

TEST_F(Tracking, IdentifiersAreNeverGivenAgain) {
    step({found(10, 10), found(50, 10)});
    step({});
    step({found(10, 10)});
    // 200 and 201 are gone, yet the new blob still gets 202.
    EXPECT_EQ(ids(), (std::vector<int>{202}));
}

TEST_F(Tracking, ContinuedBlobsKeepTheirFirstStampAndColour) {
    // The blob is built while the clock reads 10 s, which becomes its stamp.
    finder.blobs = {found(10, 10)}; // stamped at 10 s
    clock.advanceMillis(20);
    tracker.track(&finder);
    int colour = tracked(0).color;
    clock.advanceMillis(500);
    // The argument is built before step moves the clock, so its stamp is 10.52 s and not 10.54 s.
    step({found(12, 10)}); // stamped at 10.52 s
    EXPECT_EQ(finder.blobs[0].timeStamp, 10520.f);
    // The tracked blob keeps the stamp of its first sighting.
    EXPECT_EQ(tracked(0).timeStamp, 10000.f);
    EXPECT_EQ(tracked(0).color, colour);
}

TEST_F(Tracking, ListenersCannotChangeTheTrackersBlobs) {
    struct Vandal {
        void hit(const void*, qvBlob& b) {
            b.centroid.set(-1, -1, 0);
            b.id = 9999;
        }
    } vandal;
    blobAddedEvent += Poco::delegate(&vandal, &Vandal::hit);
    blobMovedEvent += Poco::delegate(&vandal, &Vandal::hit);
    step({found(10, 10)});
    step({found(10, 10)});
    // Unsubscribed before the checks, so the global channels keep no delegate to this local
    // object.
    blobAddedEvent -= Poco::delegate(&vandal, &Vandal::hit);
    blobMovedEvent -= Poco::delegate(&vandal, &Vandal::hit);
    EXPECT_EQ(tracked(0).id, 200);
    EXPECT_EQ(tracked(0).centroid.x, 10.f);
    // Both the list and the map still hold the found position and identifier 200, so what the
    // listener changed reached neither.
    EXPECT_EQ(tracker.getBlobMap().at(200).centroid.x, 10.f);
    EXPECT_EQ(mapIds(), (std::vector<int>{200}));
}

TEST_F(Tracking, ANullFinderIsIgnored) {
    step({found(10, 10)});
    log.events.clear();
    // Must return without events and without touching the tracked blobs.
    tracker.track(nullptr);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(ids(), (std::vector<int>{200}));
}

TEST(BlobTrackerClock, TimeStaysRightAcrossThe32BitWrap) {
    // Starts 10 ms below 2^32 milliseconds.
    test::ManualClock clock((uint64_t(1) << 32) - 10);
    ContourFinder finder;
    BlobTracker tracker;
    tracker.positionSmooth = 0;
    finder.blobs = {found(100, 100)};
    clock.advanceMillis(5);
    tracker.track(&finder);
    finder.blobs = {found(140, 100)};
    clock.advanceMillis(20); // 15 ms past the wrap
    tracker.track(&finder);
    // 40 pixels over 20 ms gives 2; the elapsed time must come out as 20 even though the clock
    // crossed 2^32 ms between the steps.
    EXPECT_FLOAT_EQ(tracker.getBlobs().at(0).speed, 2.f);
}

TEST(BlobTrackerKnn, PicksTheNearestAndTheEarlierOfEqualOnes) {
    BlobTracker tracker;
    // The target sits at the origin, and distances below are from its centroid.
    qvBlob t = found(0, 0);
    std::vector<qvBlob> none;
    // An empty list gives -1.
    EXPECT_EQ(tracker.trackKnn(none, t, 3, 0.0), -1);
    // Distances 9, 5, 5, 5 and about 28.3; indices 1 to 3 tie at 5.
    std::vector<qvBlob> f = {found(9, 0), found(0, 5), found(-5, 0), found(3, 4), found(20, 20)};
    EXPECT_EQ(tracker.trackKnn(f, t, 3, 0.0), 1) << "three at distance 5: the first of them";
    EXPECT_EQ(tracker.trackKnn(f, t, 2, 0.0), 1) << "an even k votes as k + 1";
    EXPECT_EQ(tracker.trackKnn(f, t, 1, 0.0), 1);
    // A list that may hold no neighbour keeps none: only a blob within the threshold is taken.
    EXPECT_EQ(tracker.trackKnn(f, t, -1, 0.0), -1);
    EXPECT_EQ(tracker.trackKnn(f, t, -2, 0.0), -1) << "-2 votes as -1";
    EXPECT_EQ(tracker.trackKnn(f, t, -1, 5.0), 1) << "the first within 5 pixels";
    f.push_back(found(0, 0));
    EXPECT_EQ(tracker.trackKnn(f, t, 3, 0.0), 5) << "an exact match";
    // A threshold is a distance in pixels: the first blob within 10 pixels is taken at once.
    EXPECT_EQ(tracker.trackKnn(f, t, 3, 10.0), 0);
    // k 0 with no threshold still finds the exact match at index 5.
    EXPECT_EQ(tracker.trackKnn(f, t, 0, 0.0), 5);
}
