// The test video's three moving discs through the chain with the demo's settings, which suit
// the simulated table, and with the background learning that suits a video or a sender: the
// background captured at the first frame holds the discs where they were then. Unlearnt, those
// ghosts split a disc that passes over one into pieces and its track into several
// identifiers; learnt at "Subtract Speed" 100 they fade, and every disc keeps one identifier.

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "TestVideoPattern.h"

namespace {

class MovingVideo : public apptest::AppTest {
protected:
    // The demo's settings.xml with its TUIO sent to the test's socket and its background
    // learning as given ("" for the demo's own).
    void startWithDemoSettings(const std::string& background) {
        std::ifstream in(std::string(TACTILON_DEMO) + "/settings.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string settings = std::regex_replace(text.str(), std::regex("<Port>[^<]*</Port>"),
                                                  "<Port>" + std::to_string(tuioPeer.port()) + "</Port>");
        if (!background.empty())
            settings = std::regex_replace(settings, std::regex("<Background>[^]*?</Background>"),
                                          "<Background>" + background + "</Background>");
        data.write("settings.xml", settings);
        startApp();
        app->receiverName = quietName;
        app->videoPath = makeTestVideo("scene.avi", testvideo::kFrames);
    }
    // The identifiers the tracker gives over that many frames, a thirtieth of a second apart.
    std::set<int> identifiersOver(int frames) {
        std::set<int> ids;
        printed([&] {
            for (int frame = 0; frame < frames; ++frame) {
                clock.advanceMillis(33);
                update();
                for (const auto& [id, blob] : app->blobTracker.getBlobMap())
                    ids.insert(id);
            }
        });
        return ids;
    }
};

} // namespace

TEST_F(MovingVideo, TheDemosSettingsKeepTheDiscsInTheBackgroundAndRenumberThem) {
    startWithDemoSettings("");
    ASSERT_FALSE(app->filterChain.dynamicSubtract.get());
    EXPECT_GT(identifiersOver(6 * testvideo::kFrames).size(), size_t(testvideo::kDiscs));
}

TEST_F(MovingVideo, LearningTheBackgroundAtSpeed100KeepsOneIdentifierPerDisc) {
    startWithDemoSettings("<Dynamic_Subtract>true</Dynamic_Subtract><Subtract_Speed>100</Subtract_Speed>");
    ASSERT_TRUE(app->filterChain.dynamicSubtract.get());
    ASSERT_EQ(app->filterChain.subtractSpeed.get(), 100.0f);
    EXPECT_EQ(identifiersOver(6 * testvideo::kFrames).size(), size_t(testvideo::kDiscs));
}
