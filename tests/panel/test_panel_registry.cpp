/*
 * Exercises the panel registry without a window. setup registers a panel, chooses its number
 * widgets by style, and derives a file name. Unregistering, destruction and exitAll remove panels
 * from the static registry and from the key events, and exitAll also ends the shared Gui. The Ctrl
 * shortcuts for hide, save and load, and the short-lived messages these actions show, are checked
 * as well. While registered, each panel holds one keyPressed listener, so the listener count on
 * ofEvents follows the registry size. Unregistering fills the freed slot with the last panel
 * instead of shifting the rest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PanelTestSupport.h"
#include "ofxImGuiParameter.h"

namespace {

using test::HeldKeys;
using test::TestPanel;

// Returns a copy of the static registry so whole orders can be compared in one assertion.
std::vector<ofxImGuiParameter*> registryOrder() {
    return ofxImGuiParameter::registry;
}

// Counts drawEvent notifications, to show whether drawing after shutdown still raises the event.
struct DrawCounter {
    int draws = 0;
    void onDraw() { ++draws; }
};

class PanelRegistry : public test::WindowlessPanelTest {};

} // namespace

// A default-constructed panel has no name, no file name, an empty rectangle, no items and no
// widget functions; defaultRect is what a set-up without a rectangle uses.
TEST_F(PanelRegistry, ANewPanelStartsVisibleUnregisteredAndEmpty) {
    TestPanel p;
    EXPECT_TRUE(p.isVisible());
    EXPECT_FALSE(p.isRegistered());
    EXPECT_FALSE(p.isShortcutLocked());
    EXPECT_TRUE(p.isMessageEnabled());
    EXPECT_TRUE(p.isMessageAutoGone());
    EXPECT_FALSE(p.isWindowFocused());
    EXPECT_EQ(p.getName(), "");
    EXPECT_EQ(p.fileName, "");
    EXPECT_EQ(p.getRect(), ofRectangle(0, 0, 0, 0));
    EXPECT_TRUE(p.getItems().empty());
    EXPECT_EQ(p.getMessageCountdown(), 0u);
    EXPECT_EQ(p.getIntWidget(), nullptr);
    EXPECT_EQ(ofxImGuiParameter::defaultRect, ofRectangle(10, 10, 320, 640));
}

// Style 0 picks input widgets and 2 drag widgets; 1 and any other value, such as 3 or -1, fall
// back to sliders.
TEST_F(PanelRegistry, SetupPicksTheNumberWidgetsByStyle) {
    struct Case {
        int style;
        ofxImGuiParameter::WidgetFn intWidget, floatWidget;
    };
    const Case cases[] = {
        {0, &ofxImGuiParameter::inputInt, &ofxImGuiParameter::inputFloat},
        {1, &ofxImGuiParameter::sliderInt, &ofxImGuiParameter::sliderFloat},
        {2, &ofxImGuiParameter::dragInt, &ofxImGuiParameter::dragFloat},
        {3, &ofxImGuiParameter::sliderInt, &ofxImGuiParameter::sliderFloat},
        {-1, &ofxImGuiParameter::sliderInt, &ofxImGuiParameter::sliderFloat},
    };
    for (const Case& c : cases) {
        TestPanel p;
        EXPECT_TRUE(p.setup("P", c.style));
        EXPECT_EQ(p.getIntWidget(), c.intWidget) << c.style;
        EXPECT_EQ(p.getFloatWidget(), c.floatWidget) << c.style;
        EXPECT_TRUE(p.isRegistered());
        EXPECT_EQ(p.getRect(), ofxImGuiParameter::defaultRect);
        // With no file name set, setup derives one from the name: "P" gives "P.xml".
        EXPECT_EQ(p.fileName, "P.xml");
    }
}

// A file name that is not empty at setup time is left as it is.
TEST_F(PanelRegistry, AFileNameGivenBeforeSetupIsKept) {
    TestPanel p;
    p.fileName = "settings.xml";
    p.setup("Settings", 2);
    EXPECT_EQ(p.fileName, "settings.xml");
}

// A is still registered when set up again, so the second setup changes only name and rectangle:
// its style stays 0 (inputInt) although 2 is passed, its file name stays "A.xml", its place ahead
// of B stays, and no second key listener is added.
TEST_F(PanelRegistry, ASecondSetupRenamesAndMovesButKeepsStyleListenerAndPlace) {
    TestPanel a, b;
    a.setup("A", ofRectangle(1, 2, 3, 4), 0);
    b.setup("B", 2);
    a.setup("Renamed", ofRectangle(5, 6, 7, 8), 2);
    EXPECT_EQ(a.getName(), "Renamed");
    EXPECT_EQ(a.fileName, "A.xml") << "the file name is derived only while it is empty";
    EXPECT_EQ(a.getRect(), ofRectangle(5, 6, 7, 8));
    EXPECT_EQ(a.getIntWidget(), &ofxImGuiParameter::inputInt);
    EXPECT_EQ(registryOrder(), (std::vector<ofxImGuiParameter*>{&a, &b}));
    EXPECT_EQ(ofEvents().keyPressed.size(), 2u) << "one key listener per panel";
}

// Names are not required to be unique: both panels are registered and, with "Same.xml" derived for
// both, save into one file.
TEST_F(PanelRegistry, PanelsOfOneNameAreBothRegisteredAndShareTheDefaultFile) {
    TestPanel a, b;
    a.setup("Same", 2);
    b.setup("Same", 2);
    EXPECT_EQ(ofxImGuiParameter::registry.size(), 2u);
    EXPECT_EQ(a.fileName, b.fileName);
}

// Removal swaps with the last entry: from [a, b, c, d], removing a moves d into slot 0, giving [d,
// b, c]; removing c, now last, just drops it; removing d moves b forward; the repeated unregister
// of d changes nothing.
TEST_F(PanelRegistry, UnregisteringHandsThePlaceToThePanelDrawnLast) {
    TestPanel a, b, c, d;
    for (TestPanel* p : {&a, &b, &c, &d})
        p->setup("P", 2);
    a.unregister();
    EXPECT_EQ(registryOrder(), (std::vector<ofxImGuiParameter*>{&d, &b, &c}));
    c.unregister();
    EXPECT_EQ(registryOrder(), (std::vector<ofxImGuiParameter*>{&d, &b}));
    d.unregister();
    d.unregister();
    EXPECT_EQ(registryOrder(), (std::vector<ofxImGuiParameter*>{&b}));
    EXPECT_EQ(ofEvents().keyPressed.size(), 1u);
}

// The items are the panel's own, but the parameters belong to the caller and keep their values
// after the items are deleted.
TEST_F(PanelRegistry, UnregisteringDeletesTheItemsButTheValuesLiveOn) {
    TestPanel p;
    p.setup("P", 2);
    ofParameter<int> value("value", 3, 0, 10);
    ofParameterGroup group("group", value);
    p.add(group);
    p.add(value);
    ASSERT_EQ(p.getItems().size(), 2u);
    p.unregister();
    EXPECT_TRUE(p.getItems().empty());
    EXPECT_FALSE(p.isRegistered());
    EXPECT_EQ(value.get(), 3);

    // Set up again: an empty tree and the style of the new set-up.
    p.setup("P", 0);
    EXPECT_TRUE(p.isRegistered());
    EXPECT_TRUE(p.getItems().empty());
    EXPECT_EQ(p.getIntWidget(), &ofxImGuiParameter::inputInt);
}

// Each parameter's shared_ptr carries a deleter that records the name, so the order in which
// deleteItems releases them becomes visible.
TEST_F(PanelRegistry, ItemsAreDeletedLastFirstEachAfterItsDescendants) {
    using Item = ofxImGuiParameter::Item;
    std::vector<std::string> released;
    auto item = [&released](const std::string& name, std::vector<Item*> children) {
        auto* node = new Item;
        node->param = std::shared_ptr<ofParameter<int>>(new ofParameter<int>(name, 0),
                                                        [&released](ofParameter<int>* p) {
                                                            released.push_back(p->getName());
                                                            delete p;
                                                        });
        node->children = std::move(children);
        return node;
    };
    std::vector<Item*> tree = {item("A", {}), item("G", {item("G1", {}), item("G2", {})}), item("B", {})};
    ofxImGuiParameter::deleteItems(tree);
    EXPECT_TRUE(tree.empty());
    // Siblings go from last to first and each group's children before the group itself: B, then G2
    // and G1, then G, then A.
    EXPECT_EQ(released, (std::vector<std::string>{"B", "G2", "G1", "G", "A"}));
}

// The panel leaves the registry and the key events when it goes out of scope.
TEST_F(PanelRegistry, TheDestructorUnregisters) {
    {
        TestPanel p;
        p.setup("P", 2);
        EXPECT_EQ(ofxImGuiParameter::registry.size(), 1u);
    }
    EXPECT_TRUE(ofxImGuiParameter::registry.empty());
    EXPECT_EQ(ofEvents().keyPressed.size(), 0u);
    // Were a listener of the destroyed panel still attached, this press would call into a dead
    // object.
    test::pressLetter('S'); // no listener of a destroyed panel may be called
}

// Three panels share one flag parameter; after exitAll each must be unregistered with no items,
// and the shared Gui and ImGui context must be gone.
TEST_F(PanelRegistry, ExitAllUnregistersEveryPanelAndEndsTheGui) {
    startGui();
    TestPanel panels[3];
    ofParameter<bool> flag("flag", true);
    for (TestPanel& p : panels) {
        p.setup("P", 2);
        p.add(flag);
    }
    DrawCounter counter;
    ofxImGuiParameter::drawEvent.add(&counter, &DrawCounter::onDraw);
    frame();
    EXPECT_EQ(counter.draws, 1);

    ofxImGuiParameter::exitAll();
    for (TestPanel& p : panels) {
        EXPECT_FALSE(p.isRegistered());
        EXPECT_TRUE(p.getItems().empty());
    }
    EXPECT_TRUE(ofxImGuiParameter::registry.empty());
    EXPECT_EQ(ofEvents().keyPressed.size(), 0u);
    EXPECT_EQ(ofxImGuiParameter::sharedGui, nullptr);
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);

    // A second exitAll with nothing left to shut down must do nothing.
    ofxImGuiParameter::exitAll();
    // With no Gui, a frame raises no drawEvent, so the count stays at 1.
    frame(); // drawing after the shutdown draws nothing and raises no event
    EXPECT_EQ(counter.draws, 1);
    ofxImGuiParameter::drawEvent.remove(&counter, &DrawCounter::onDraw);
}

// A second setupGui keeps the current ImGui context and the shared Gui instead of making new ones.
TEST_F(PanelRegistry, SetupGuiTwiceKeepsOneContext) {
    startGui();
    ImGuiContext* first = ImGui::GetCurrentContext();
    ofxImGui::Gui* gui = ofxImGuiParameter::sharedGui;
    ofxImGuiParameter::setupGui();
    EXPECT_EQ(ImGui::GetCurrentContext(), first);
    EXPECT_EQ(ofxImGuiParameter::sharedGui, gui);
}

// [SECTION] Shortcuts

namespace {

// Without a real ImGui frame nothing sets focus, so the fixture sets windowFocused by hand to
// reach the state in which a panel's own shortcuts act.
class Shortcuts : public test::WindowlessPanelTest {
protected:
    // A visible, focused, unlocked panel: the state in which its own shortcuts act.
    void SetUp() override {
        WindowlessPanelTest::SetUp();
        panel.setup("Settings", 2);
        panel.windowFocused = true;
    }
    TestPanel panel;
};

} // namespace

// Control stays held for the whole test, so the inner scope presses Ctrl+Alt+Shift+H, the form
// that also reaches a hidden panel.
TEST_F(Shortcuts, CtrlHTogglesAFocusedVisiblePanel) {
    HeldKeys ctrl{OF_KEY_LEFT_CONTROL};
    test::pressLetter('H');
    EXPECT_FALSE(panel.isVisible());
    test::pressLetter('H');
    EXPECT_FALSE(panel.isVisible()) << "a hidden panel does not react to its own shortcut";
    {
        HeldKeys altShift{OF_KEY_LEFT_ALT, OF_KEY_RIGHT_SHIFT};
        test::pressLetter('H');
    }
    EXPECT_TRUE(panel.isVisible()) << "Alt+Shift reaches every panel";
}

// For each blocking state, plain Ctrl+H and Ctrl+Alt+H leave visibility alone, while
// Ctrl+Alt+Shift+H toggles it; HeldKeys releases its keys at the end of each inner scope.
TEST_F(Shortcuts, EachStateThatBlocksItsOwnShortcutsIsOverriddenByAltShift) {
    struct Case {
        const char* what;
        bool visible, locked, focused;
    };
    const Case blocked[] = {
        {"hidden", false, false, true},
        {"locked", true, true, true},
        {"not focused", true, false, false},
    };
    for (const Case& c : blocked) {
        panel.visible = c.visible;
        panel.lockShortcut = c.locked;
        panel.windowFocused = c.focused;
        {
            HeldKeys ctrl{OF_KEY_RIGHT_CONTROL};
            test::pressLetter('H');
        }
        EXPECT_EQ(panel.isVisible(), c.visible) << c.what;
        {
            HeldKeys keys{OF_KEY_LEFT_CONTROL, OF_KEY_LEFT_ALT};
            test::pressLetter('H');
        }
        EXPECT_EQ(panel.isVisible(), c.visible) << c.what << ": Alt alone is no override";
        {
            HeldKeys keys{OF_KEY_LEFT_CONTROL, OF_KEY_LEFT_ALT, OF_KEY_LEFT_SHIFT};
            test::pressLetter('H');
        }
        EXPECT_EQ(panel.isVisible(), !c.visible) << c.what;
    }
}

// H without Control does nothing, and Ctrl with letters other than H, L or S neither hides the
// panel nor writes its file.
TEST_F(Shortcuts, OnlyControlWithHLOrSDoesAnything) {
    test::pressLetter('H');
    EXPECT_TRUE(panel.isVisible()) << "no Control";
    HeldKeys ctrl{OF_KEY_LEFT_CONTROL};
    for (char other : {'A', 'Q', 'Z'})
        test::pressLetter(other);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_FALSE(std::filesystem::exists(dir.file("Settings.xml")));
    // The physical key's code may also come as a lower-case letter.
    ofEvents().notifyKeyPressed('h', 'h');
    EXPECT_FALSE(panel.isVisible());
}

// Ctrl+S writes the derived file "Settings.xml"; the message title is the panel name joined to
// "Info" by "::".
TEST_F(Shortcuts, CtrlSSavesAndCtrlLLoadsWithMessages) {
    ofParameter<int> value("value", 7, 0, 100);
    panel.add(value);
    {
        HeldKeys ctrl{OF_KEY_LEFT_CONTROL};
        test::pressLetter('S');
    }
    EXPECT_TRUE(std::filesystem::exists(dir.file("Settings.xml")));
    EXPECT_EQ(panel.getMessageTitle(), "Settings::Info");
    EXPECT_EQ(panel.getMessageText(), "Save Success");
    // The value is changed after saving so that Ctrl+L must bring back the saved 7.
    value = 50;
    {
        HeldKeys ctrl{OF_KEY_LEFT_CONTROL};
        test::pressLetter('L');
    }
    EXPECT_EQ(value.get(), 7);
    EXPECT_EQ(panel.getMessageText(), "Load Success");
}

// Hidden, locked and unfocused panels ignore their own shortcuts, yet Ctrl+Alt+Shift+S saves each
// of them to its own derived file.
TEST_F(Shortcuts, AltShiftCtrlSSavesEveryPanelToItsOwnFile) {
    TestPanel hidden, locked, unfocused;
    hidden.setup("Hidden", 2);
    hidden.visible = false;
    locked.setup("Locked", 2);
    locked.lockShortcut = true;
    unfocused.setup("Unfocused", 2);
    {
        HeldKeys keys{OF_KEY_LEFT_CONTROL, OF_KEY_LEFT_ALT, OF_KEY_LEFT_SHIFT};
        test::pressLetter('S');
    }
    for (const char* file : {"Settings.xml", "Hidden.xml", "Locked.xml", "Unfocused.xml"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(file))) << file;
}

// Another window is made current, so the key goes to its events, not to those of the window the
// panel registered with.
TEST_F(Shortcuts, KeysOfAnotherWindowDoNotReachThePanel) {
    ofAppNoWindow other;
    ofScopedCurrentWindow otherCurrent(&other);
    HeldKeys ctrl{OF_KEY_LEFT_CONTROL};
    test::pressLetter('H');
    EXPECT_TRUE(panel.isVisible());
}

// Unregistering while another window is current must still remove the listener from the panel's
// own window, which is current again once the scope ends.
TEST_F(Shortcuts, ThePanelIsUnregisteredFromItsOwnWindowWhicheverIsCurrent) {
    {
        ofAppNoWindow other;
        ofScopedCurrentWindow otherCurrent(&other);
        panel.unregister();
    }
    EXPECT_EQ(ofEvents().keyPressed.size(), 0u);
}

// [SECTION] Messages

TEST_F(PanelRegistry, AMessageLastsHalfASecondOfMeasuredFrames) {
    TestPanel p;
    p.setup("Settings", 2);
    p.showMessage("Info", "Load Success");
    EXPECT_EQ(p.getMessageTitle(), "Settings::Info");
    EXPECT_EQ(p.getMessageText(), "Load Success");
    // A message lasts half a second of frames: at the 60 measured frames per second this count
    // implies, 0.5 * 60 = 30.
    EXPECT_EQ(p.getMessageCountdown(), 30u);

    // At 1.5 frames per second half a second is 0.75 frames, which becomes 0: the title and text
    // are still set, but no frames are counted down.
    window.events().setMeasuredFrameRate(1.5f);
    p.showMessage("Error", "Load Failed");
    EXPECT_EQ(p.getMessageCountdown(), 0u) << "below 2 frames per second no box is shown";
    EXPECT_EQ(p.getMessageTitle(), "Settings::Error");
}

// With messages disabled, showMessage changes neither title nor text nor a countdown already
// running.
TEST_F(PanelRegistry, DisabledMessagesChangeNothingAndLeaveAPendingOne) {
    TestPanel p;
    p.setup("Settings", 2);
    p.showMessage("Info", "first");
    p.messageCountdown = 12;
    p.enableMessage = false;
    p.showMessage("Error", "second");
    EXPECT_EQ(p.getMessageText(), "first");
    EXPECT_EQ(p.getMessageTitle(), "Settings::Info");
    EXPECT_EQ(p.getMessageCountdown(), 12u);
}

TEST_F(PanelRegistry, FailedLoadAndSaveReportErrors) {
    TestPanel p;
    p.setup("Settings", 2);
    // No file exists yet, so the load fails and reports an error message.
    p.loadWithMessage();
    EXPECT_EQ(p.getMessageTitle(), "Settings::Error");
    EXPECT_EQ(p.getMessageText(), "Load Failed");
    // A folder that does not exist makes the save fail as well.
    p.fileName = "no/such/folder/s.xml";
    p.saveWithMessage();
    EXPECT_EQ(p.getMessageTitle(), "Settings::Error");
    EXPECT_EQ(p.getMessageText(), "Save Failed");
}
