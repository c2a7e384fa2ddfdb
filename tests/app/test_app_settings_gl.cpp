// The tracking application's settings: the panel's items and their order in the file, what a
// load applies through the listeners (and what nothing applies without a file), the
// listeners under the operator's edits, the stage switches and the space key.

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "AppFixture.h"
#include "FilterGLSupport.h"
#include "SegmentForge.h"

namespace {

using Names = std::vector<std::string>;

// Collects each item's parameter name in the order given, so a test compares the whole panel order
// in one vector; no items give an empty list.
Names itemNames(const std::vector<ofxImGuiParameter::Item*>& items) {
    Names names;
    for (auto* item : items)
        names.push_back(item->param->getName());
    return names;
}

// Linear search by parameter name that returns the first matching item, or nullptr when none
// matches.
const ofxImGuiParameter::Item* child(const std::vector<ofxImGuiParameter::Item*>& items,
                                     const std::string& name) {
    for (auto* item : items)
        if (item->param->getName() == name)
            return item;
    return nullptr;
}

// The element names under an element, in file order, read with TinyXML itself.
Names elementNames(const TiXmlElement* parent) {
    Names names;
    // Steps only through element children, so text and comment nodes in the file are passed over
    // and the order is the file's own.
    for (const TiXmlElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        names.push_back(e->Value());
    return names;
}

// Adds nothing to the fixture: each test uses its window, clock, data folder and startApp.
class AppSettings : public apptest::AppTest {};

} // namespace

// The saved root holds an extra leading "Settings4ofxImGuiParameter" element before the ten items,
// and a name with spaces is written with underscores, as "vertical sync" becomes vertical_sync.
TEST_F(AppSettings, ThePanelHoldsTheTenItemsInOrderAndSavesThemSo) {
    writeSettings();
    startApp();
    const auto& items = app->gui.getItems();
    EXPECT_EQ(itemNames(items), (Names{"vertical sync", "fps limitation", "app size", "Enable", "TUIO",
                                       "Contour Finder", "Blob Tracker", "Corvix", "Spout", "Tester"}));
    // Asserted before items[3], items[8] and items[9] are indexed, so a shorter panel stops the
    // test here.
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(itemNames(items[3]->children),
              (Names{"Enable TUIO 2D Blob", "Enable Draw Debug Info", "Enable Draw HotArea 2D Blob"}));
    EXPECT_EQ(itemNames(items[8]->children), (Names{"Receiver", "Sender"}));
    EXPECT_EQ(itemNames(child(items[8]->children, "Receiver")->children), (Names{"name"}));
    EXPECT_EQ(itemNames(child(items[8]->children, "Sender")->children),
              (Names{"RAW", "RESULT", "BG", "FG", "HIGHPASS", "AMPLIFY"}));
    EXPECT_EQ(itemNames(items[9]->children), (Names{"video path"}));
    EXPECT_EQ(app->gui.fileName, "settings.xml");

    ASSERT_TRUE(app->gui.saveSettings(data.file("saved.xml")));
    TiXmlDocument saved(data.file("saved.xml").c_str());
    ASSERT_TRUE(saved.LoadFile());
    const TiXmlElement* root = saved.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "ofxImGuiParameter");
    EXPECT_EQ(elementNames(root),
              (Names{"Settings4ofxImGuiParameter", "vertical_sync", "fps_limitation", "app_size", "Enable",
                     "TUIO", "Contour_Finder", "Blob_Tracker", "Corvix", "Spout", "Tester"}));
    // A plain settings file saves the set-up values: vertical sync true, 60 frames per second,
    // size 1024 x 768.
    EXPECT_STREQ(root->FirstChildElement("vertical_sync")->GetText(), "true");
    EXPECT_STREQ(root->FirstChildElement("fps_limitation")->GetText(), "60");
    EXPECT_STREQ(root->FirstChildElement("app_size")->FirstChildElement("X")->GetText(), "1024");
    EXPECT_STREQ(root->FirstChildElement("app_size")->FirstChildElement("Y")->GetText(), "768");
}

TEST_F(AppSettings, ALoadAppliesSyncFrameRateSizeAndStageSwitchesThroughTheListeners) {
    // The window starts at values unlike the file's, so only the load can account for the ones
    // checked after startApp.
    window.setWindowShape(800, 600);
    window.setVerticalSync(true);
    writeSettings(apptest::Settings()
                      .elements("<vertical_sync>false</vertical_sync><fps_limitation>25</fps_limitation>"
                                "<app_size><X>640</X><Y>480</Y></app_size>")
                      .senders("<RESULT>true</RESULT><AMPLIFY>true</AMPLIFY><BG>false</BG>"));
    startApp();
    EXPECT_FALSE(window.getVerticalSync());
    EXPECT_EQ(ofGetTargetFrameRate(), 25);
    EXPECT_EQ(window.getWidth(), 640);
    EXPECT_EQ(window.getHeight(), 480);
    // Keys 1 and 5 match RESULT and AMPLIFY in the panel's sender order, the two the file turns
    // on; BG set to false stays off, and each key has a sender exactly when its switch is on.
    for (int key = 0; key < 6; ++key) {
        bool on = key == 1 || key == 5;
        EXPECT_EQ(app->spoutComponents.at(key)->enable.get(), on) << key;
        EXPECT_EQ(app->spoutComponents.at(key)->sender != nullptr, on) << key;
    }
}

TEST_F(AppSettings, ANumberWrittenAsAWordKeepsTheValueOfTheSetUpAndIsReported) {
    writeSettings(apptest::Settings().elements(
        "<fps_limitation>sixty</fps_limitation>"
        "<Corvix><Background><Subtract_Speed>fast</Subtract_Speed></Background></Corvix>"));
    test::LogCapture log;
    startApp();
    // Each unreadable value leaves the set-up value (1.0 and 60) and gives one warning, hence the
    // count of two.
    EXPECT_EQ(app->filterChain.subtractSpeed.get(), 1.0f) << "not 0, which would renumber the blobs";
    EXPECT_EQ(app->fpsLimitation.get(), 60);
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxImGuiParameter"), 2u);
    EXPECT_TRUE(log.contains(OF_LOG_WARNING, "ofxImGuiParameter",
                             "\"Subtract_Speed\" in \"Background\" holds \"fast\", which is not a number; its "
                             "value is left as it was"));
}

TEST_F(AppSettings, WithoutAReadableFileNothingIsAppliedToTheWindow) {
    // Three files that give nothing: none at all, XML cut off mid-element, and a root element of
    // another name.
    for (const char* contents :
         {"", "<ofxImGuiParameter><vertical_sync>tr", "<other><fps_limitation>5</fps_limitation></other>"}) {
        SCOPED_TRACE(contents);
        // The empty case writes nothing, and it runs first, so that round starts with no settings
        // file at all.
        if (*contents)
            data.write("settings.xml", contents);
        // Reset each round to values the defaults would change, so any applied default would show.
        window.setWindowShape(800, 600);
        window.setVerticalSync(false);
        ofSetFrameRate(7);
        startApp();
        EXPECT_FALSE(window.getVerticalSync()) << "the default true is not applied";
        EXPECT_EQ(ofGetTargetFrameRate(), 7) << "nor the default 60";
        EXPECT_EQ(window.getWidth(), 800);
        EXPECT_EQ(window.getHeight(), 600);
        for (auto& [key, component] : app->spoutComponents)
            EXPECT_EQ(component->sender, nullptr) << key;
        EXPECT_EQ(app->verticalSync.get(), true) << "the parameters keep the values of the set-up";
        EXPECT_EQ(app->fpsLimitation.get(), 60);
        // The app is ended and dropped so the next case starts a fresh one.
        app->exit();
        app.reset();
    }
}

TEST_F(AppSettings, TheListenersPassTheOperatorsEditsToTheWindow) {
    writeSettings();
    startApp();
    app->fpsLimitation = 5000;
    EXPECT_EQ(ofGetTargetFrameRate(), 5000) << "not clamped to the parameter's maximum";
    app->verticalSync = false;
    EXPECT_FALSE(window.getVerticalSync());
    app->verticalSync = true;
    EXPECT_TRUE(window.getVerticalSync());
    app->appSize = ofVec2f(300.9f, 200.2f);
    EXPECT_EQ(window.getWidth(), 300) << "truncated";
    EXPECT_EQ(window.getHeight(), 200);

    // A resize flows back into appSize, and through its listener to the window, so parameter and
    // window agree.
    app->windowResized(512, 384);
    EXPECT_EQ(app->appSize.get(), ofVec2f(512, 384));
    EXPECT_EQ(window.getWidth(), 512);

    // A size with no int (from a hand-edited file, say) leaves the window as it is.
    test::LogCapture log;
    // NaN and values beyond the int range either way are each refused with one warning, three in
    // all, and the window keeps 512 x 384.
    for (ofVec2f absurd : {ofVec2f(std::nanf(""), 100), ofVec2f(100, 1e30f), ofVec2f(-1e30f, 100)}) {
        app->appSize = absurd;
        EXPECT_EQ(window.getWidth(), 512);
        EXPECT_EQ(window.getHeight(), 384);
    }
    EXPECT_EQ(log.count(OF_LOG_WARNING, "ofxCorvixApp"), 3u);
}

TEST_F(AppSettings, AStageSwitchMakesItsSenderWhenItTurnsOnAndDropsItWhenItTurnsOff) {
    // Built on its own, outside the app, so the sender's life depends on the enable switch alone.
    ofxCorvixApp::SpoutComponent component("HIGHPASS");
    EXPECT_EQ(component.getName(), "HIGHPASS");
    EXPECT_EQ(component.enable.getName(), "HIGHPASS");
    EXPECT_FALSE(component.enable.get());
    EXPECT_EQ(component.sender, nullptr) << "construction makes no sender";

    component.enable = true;
    std::shared_ptr<SpoutLib::Sender> first = component.sender;
    ASSERT_NE(first, nullptr);
    component.enable = true;
    EXPECT_EQ(component.sender, first) << "on twice: the same sender";
    // The local copy is dropped before the switch turns off, so expiry shows the component held
    // the last reference.
    std::weak_ptr<SpoutLib::Sender> gone = first;
    first.reset();
    component.enable = false;
    EXPECT_EQ(component.sender, nullptr);
    EXPECT_TRUE(gone.expired()) << "off releases it";
    component.enable = false;
    EXPECT_EQ(component.sender, nullptr);
    component.enable = true;
    EXPECT_NE(component.sender, nullptr) << "on again: a new sender";
}

TEST_F(AppSettings, TheSpaceKeyListsTheSendersOnlyWhileThereIsAReceiver) {
    writeSettings();
    startApp();
    ofTexture frontEnd = filtertest::makeTexture(apptest::greyImage(4, 4, 10));
    app->sharedInputTexture = &frontEnd;
    // Choosing the input is what makes or drops the receiver; with the front end's texture set
    // there is none, so the space key prints nothing.
    app->getInputTexture();
    EXPECT_EQ(printed([&] { app->keyPressed(' '); }), "")
        << "no receiver while the front end supplies the input";

    app->sharedInputTexture = nullptr;
    // With the front end's texture cleared, the next choice makes a receiver for the key to list
    // from.
    app->getInputTexture();
    ASSERT_NE(app->spoutReceiver, nullptr);
    // Keys other than space, including 13, print nothing.
    EXPECT_EQ(printed([&] { app->keyPressed('a'); }), "");
    EXPECT_EQ(printed([&] { app->keyPressed(13); }), "");
    std::string listing = printed([&] { app->keyPressed(' '); });
    // rfind from position 0 tests that the listing starts with the receiver's prefix.
    EXPECT_EQ(listing.rfind("[SpoutReceiver] ", 0), 0u) << listing;
}
