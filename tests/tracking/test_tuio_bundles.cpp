/*
 * Tests packTuioFrame, which shares one TUIO frame out into bundles: its set messages plus one
 * alive and one fseq message. The bundles must stay under a byte limit and an optional cap on
 * their number. Sets must keep their order across bundles, and every bundle must end with alive
 * and then fseq. Under the cap, only the leading sets are kept, with the alive list cut to their
 * identifiers. No bundle at all is made when alive and fseq alone exceed the limit.
 */
#include <gtest/gtest.h>

#include "TuioBundles.h"
#include "ofxOscPacket.h"

namespace {

// The command is argument 0 and the ints follow, so the first int is argument 1.
ofxOscMessage tuio(const std::string& command, std::vector<int> ints) {
    ofxOscMessage m;
    m.setAddress("/tuio/2Dblb");
    m.addStringArg(command);
    for (int i : ints)
        m.addIntArg(i);
    return m;
}

// For a set message this is the blob's identifier. at throws if there is no argument 1, and
// std::get throws if that argument is not an int32_t.
int firstInt(const ofxOscMessage& m) { return std::get<int32_t>(m.getArgs().at(1)); }

// Ten blobs 0..9: their sets (36 bytes each) and their identifiers.
struct TenBlobs {
    std::vector<ofxOscMessage> sets;
    std::vector<int> ids;
    TenBlobs() {
        for (int i = 0; i < 10; ++i) {
            // Each set is 36 bytes: a 12-byte address, ",siii" padded to 8, "set" in 4 and three
            // 4-byte ints.
            sets.push_back(tuio("set", {i, i, i}));
            ids.push_back(i);
        }
    }
};

} // namespace

TEST(TuioBundles, AFrameThatFitsIsOneBundleInOrder) {
    std::vector<ofxOscMessage> sets = {tuio("set", {1}), tuio("set", {2})};
    TuioFrame frame = packTuioFrame(sets, tuio("alive", {1, 2}), tuio("fseq", {9}));
    // offered counts the set messages handed in, and sent counts those placed in bundles.
    EXPECT_EQ(frame.offered, 2u);
    EXPECT_EQ(frame.sent, 2u);
    const auto& bundles = frame.bundles;
    ASSERT_EQ(bundles.size(), 1u);
    const auto& messages = bundles[0].getMessages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(firstInt(messages[0]), 1);
    EXPECT_EQ(firstInt(messages[1]), 2);
    EXPECT_EQ(std::get<std::string>(messages[2].getArgs()[0]), "alive");
    EXPECT_EQ(std::get<std::string>(messages[3].getArgs()[0]), "fseq");
}

TEST(TuioBundles, ALargerFrameIsSharedOutInOrderWithinTheLimit) {
    const auto [sets, ids] = TenBlobs();
    ofxOscMessage alive = tuio("alive", ids);
    ofxOscMessage fseq = tuio("fseq", {3});
    // Head 16, alive 76 + 4, fseq 28 + 4, each set 36 + 4: three sets fit in 248 bytes.
    auto bundles = packTuioFrame(sets, alive, fseq, 248).bundles;
    ASSERT_EQ(bundles.size(), 4u);
    int next = 0;
    for (const auto& bundle : bundles) {
        EXPECT_LE(ofxOscEncodedSize(bundle), 248u);
        const auto& messages = bundle.getMessages();
        ASSERT_GE(messages.size(), 3u);
        // All but the last two messages are sets. next runs across bundles, so sets 0 to 9 must
        // each appear once and in order.
        for (size_t i = 0; i + 2 < messages.size(); ++i)
            EXPECT_EQ(firstInt(messages[i]), next++);
        EXPECT_EQ(messages[messages.size() - 2].getArgs(), alive.getArgs());
        EXPECT_EQ(messages.back().getArgs(), fseq.getArgs());
    }
    EXPECT_EQ(next, 10);
    EXPECT_EQ(bundles.back().getMessageCount(), 3u) << "3 + 3 + 3 + 1";
}

TEST(TuioBundles, BeyondItsBundleBudgetAFrameSendsItsLeadingSetsAndOnlyTheirIdentifiers) {
    const auto [sets, ids] = TenBlobs();
    // A bundle of 248 bytes has room for 3 sets (40 bytes each) beside alive lists of 3 to 10
    // identifiers, so b bundles carry 3 b sets.
    struct Case {
        size_t maxBundles, sent;
    } cases[] = {{1, 3}, {2, 6}, {3, 9}, {4, 10}, {16, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxBundles);
        TuioFrame frame = packTuioFrame(sets, tuio("alive", ids), tuio("fseq", {3}), 248, c.maxBundles);
        EXPECT_EQ(frame.offered, 10u);
        EXPECT_EQ(frame.sent, c.sent);
        EXPECT_LE(frame.bundles.size(), c.maxBundles);
        // Holds the leading c.sent identifiers, since the sets kept are the first ones.
        std::vector<int> sentIds(ids.begin(), ids.begin() + long(c.sent));
        int next = 0;
        for (const auto& bundle : frame.bundles) {
            EXPECT_LE(ofxOscEncodedSize(bundle), 248u);
            const auto& messages = bundle.getMessages();
            for (size_t i = 0; i + 2 < messages.size(); ++i)
                EXPECT_EQ(firstInt(messages[i]), next++);
            EXPECT_EQ(messages[messages.size() - 2].getArgs(), tuio("alive", sentIds).getArgs());
        }
        EXPECT_EQ(next, int(c.sent));
    }
}

TEST(TuioBundles, NothingComesOutWhenAliveAndFseqAloneDoNotFit) {
    // The 16-byte head, alive with one identifier (28 + 4) and fseq (28 + 4) need 80 bytes, which
    // is more than the limit of 60.
    TuioFrame frame = packTuioFrame({tuio("set", {1})}, tuio("alive", {1}), tuio("fseq", {1}), 60);
    EXPECT_TRUE(frame.bundles.empty());
    EXPECT_EQ(frame.sent, 0u);
}
