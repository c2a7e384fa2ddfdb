#include <gtest/gtest.h>

#include "TuioBundles.h"
#include "ofxOscPacket.h"

namespace {

ofxOscMessage tuio(const std::string& command, std::vector<int> ints) {
    ofxOscMessage m;
    m.setAddress("/tuio/2Dblb");
    m.addStringArg(command);
    for (int i : ints)
        m.addIntArg(i);
    return m;
}

int firstInt(const ofxOscMessage& m) { return std::get<int32_t>(m.getArgs().at(1)); }

} // namespace

TEST(TuioBundles, AFrameThatFitsIsOneBundleInOrder) {
    std::vector<ofxOscMessage> sets = {tuio("set", {1}), tuio("set", {2})};
    auto bundles = packTuioFrame(sets, tuio("alive", {1, 2}), tuio("fseq", {9}));
    ASSERT_EQ(bundles.size(), 1u);
    const auto& messages = bundles[0].getMessages();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(firstInt(messages[0]), 1);
    EXPECT_EQ(firstInt(messages[1]), 2);
    EXPECT_EQ(std::get<std::string>(messages[2].getArgs()[0]), "alive");
    EXPECT_EQ(std::get<std::string>(messages[3].getArgs()[0]), "fseq");
}

TEST(TuioBundles, ALargerFrameIsSharedOutInOrderWithinTheLimit) {
    std::vector<ofxOscMessage> sets;
    std::vector<int> ids;
    for (int i = 0; i < 10; ++i) {
        sets.push_back(tuio("set", {i, i, i}));
        ids.push_back(i);
    }
    ofxOscMessage alive = tuio("alive", ids);
    ofxOscMessage fseq = tuio("fseq", {3});
    // Head 16, alive 76 + 4, fseq 28 + 4, each set 36 + 4: three sets fit in 248 bytes.
    auto bundles = packTuioFrame(sets, alive, fseq, 248);
    ASSERT_EQ(bundles.size(), 4u);
    int next = 0;
    for (const auto& bundle : bundles) {
        EXPECT_LE(ofxOscEncodedSize(bundle), 248u);
        const auto& messages = bundle.getMessages();
        ASSERT_GE(messages.size(), 3u);
        for (size_t i = 0; i + 2 < messages.size(); ++i)
            EXPECT_EQ(firstInt(messages[i]), next++);
        EXPECT_EQ(messages[messages.size() - 2].getArgs(), alive.getArgs());
        EXPECT_EQ(messages.back().getArgs(), fseq.getArgs());
    }
    EXPECT_EQ(next, 10);
    EXPECT_EQ(bundles.back().getMessageCount(), 3u) << "3 + 3 + 3 + 1";
}

TEST(TuioBundles, FallsBackToDatagramSizedBundlesAndGivesUpBeyondThem) {
    std::vector<ofxOscMessage> sets = {tuio("set", {1}), tuio("set", {2})};
    // Alive and fseq alone pass the small limit: the datagram limit is used instead.
    auto bundles = packTuioFrame(sets, tuio("alive", std::vector<int>(40, 1)), tuio("fseq", {1}), 100);
    ASSERT_EQ(bundles.size(), 1u);
    EXPECT_EQ(bundles[0].getMessageCount(), 4u);

    auto none = packTuioFrame(sets, tuio("alive", std::vector<int>(17000, 1)), tuio("fseq", {1}));
    EXPECT_TRUE(none.empty());
}
