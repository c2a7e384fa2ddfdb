// The panel in a hidden window, its mouse fed through the window's callbacks the way GLFW
// delivers it.

#include <cmath>
#include <filesystem>

#include "FrontEndGroup.h"
#include "TestSupport.h"
#include "WindowFixture.h"
#include "ofFileUtils.h"
#include "ofXml.h"
#include "ofxPanel.h"

namespace {

// An application that owns a panel, as the front end does, and notes what reaches it.
struct PanelApp : ofBaseApp {
    // Holds the parameters the panel edits, and records each set made on them; the tests clear
    // these records and read them through callsOf and totalCalls.
    test::FrontEndGroup p;
    ofxPanel panel;
    // Each mouse event the application received, in order, written as "pressed x,y", "dragged x,y"
    // or "released x,y".
    std::vector<std::string> heard;
    // Amplify's value as it stood when the application heard the press, so a test can tell whether
    // the panel had already acted on that press.
    float amplifyWhenPressed = 0;
    // When false, draw skips the panel, so a test can check that a panel left undrawn takes no
    // presses.
    bool showPanel = true;

    // The panel is placed at x 522, y 10 with the settings file kinect2.xml, which resolves under
    // the data path root that SetUp points at the test's temporary folder.
    void setup() override { panel.setup(p.group, "kinect2.xml", 522, 10); }
    void draw() override {
        if (showPanel)
            panel.draw();
    }
    void mousePressed(int x, int y, int) override {
        // Read before noting, so the value is the one that held at the moment this application's
        // handler ran.
        amplifyWhenPressed = p.amplify.get();
        note("pressed", x, y);
    }
    void mouseDragged(int x, int y, int) override { note("dragged", x, y); }
    void mouseReleased(int x, int y, int) override { note("released", x, y); }
    void note(const char* what, int x, int y) {
        heard.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
    }
};

class PanelMouse : public test::WindowTest {
protected:
    // Skipped or failed fixtures return early, so window, app and the data path are left untouched
    // in those cases.
    void SetUp() override {
        test::WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Settings written or read by the save and load icons land in the temporary folder, which
        // lets the tests check for the file through dir.file.
        ofSetDataPathRoot(dir.path());
        window = open(test::hiddenWindow(1024, 848));
        ASSERT_TRUE(window);
        app = std::make_shared<PanelApp>();
        ofRunApp(window, app);
        ofMainLoopStep(); // the panel is drawn once before it takes presses
    }
    GLFWwindow* handle() const { return window->getGLFWWindow(); }
    // Calls GLFW's cursor callback directly, as the window would on a real move; while the button
    // is held, the toolkit reports the move as a drag.
    void moveTo(double x, double y) { ofAppGLFWWindow::cursorPosCallback(handle(), x, y); }
    // Moves first because the button callback carries no position: the press is reported wherever
    // the cursor last was.
    void press(double x, double y) {
        moveTo(x, y);
        ofAppGLFWWindow::mouseButtonCallback(handle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    }
    // The release takes the position left by the last moveTo or press, so a drag ends where the
    // pointer stopped.
    void release() {
        ofAppGLFWWindow::mouseButtonCallback(handle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }
    // Presses and releases at the centre without moving in between, so no drag reaches the
    // control.
    void click(const ofRectangle& r) {
        ofVec3f c = r.getCenter();
        press(c.x, c.y);
        release();
    }
    // The x of a fraction of a row's bar.
    static double at(const ofRectangle& r, double fraction) { return r.x + fraction * r.width; }

    test::TempDir dir;
    std::shared_ptr<ofAppGLFWWindow> window;
    std::shared_ptr<PanelApp> app;
};

} // namespace

// Each case presses, drags and releases on one slider bar, and checks the value after every event
// as well as the number of sets made.
TEST_F(PanelMouse, EverySliderFollowsThePointerFromPressToRelease) {
    struct Case {
        std::string name;
        int component;
        // The values at a press at 1/4 of the bar, a drag to 3/4, past both ends, and a
        // release at the middle.
        double quarter, threeQuarters, middle;
    };
    // The values lie on a straight line over each bar, so the middle is the mean of the other two:
    // (63.25 + 187.75) / 2 = 125.5 for Amplify. Num of Corners is an int, which is why its middle
    // is 7 and not 7.5.
    const Case cases[] = {
        {"Num of Corners", -1, 6, 9, 7},
        {"Output Width", -1, 252, 724, 488},
        {"Output Height", -1, 252, 724, 488},
        {"Amplify", -1, 63.25, 187.75, 125.5},
        {"Min XYZ", 0, -4, 4, 0},
        {"Min XYZ", 1, -4, 4, 0},
        {"Min XYZ", 2, -4, 4, 0},
        {"Max XYZ", 0, -4, 4, 0},
        {"Max XYZ", 1, -4, 4, 0},
        {"Max XYZ", 2, -4, 4, 0},
        {"Erode Half Win", -1, 5, 15, 10},
        {"Erode Threshold", -1, 0.25, 0.75, 0.5},
    };
    for (const Case& c : cases) {
        // A component of -1 names a scalar row; 0, 1 and 2 pick one bar of a vector row.
        const ofRectangle bar = app->panel.getControlShape(c.name, c.component);
        ASSERT_GT(bar.width, 0) << c.name;
        ofAbstractParameter& param = app->p.group.get(c.name);
        // Reads the parameter's current value as a double, whatever its type, so every case is
        // compared the same way.
        auto value = [&]() -> double {
            if (c.component >= 0)
                return param.cast<ofParameter<ofVec3f>>().get()[c.component];
            if (auto* i = dynamic_cast<ofParameter<int>*>(&param))
                return i->get();
            return param.cast<ofParameter<float>>().get();
        };
        // Vector components use the fixed bounds -8 and 8, which the table follows: a quarter of
        // the way gives -8 + 0.25 × 16 = -4.
        auto [lowest, highest] = [&]() -> std::pair<double, double> {
            if (c.component >= 0)
                return {-8, 8};
            if (auto* i = dynamic_cast<ofParameter<int>*>(&param))
                return {i->getMin(), i->getMax()};
            auto& f = param.cast<ofParameter<float>>();
            return {f.getMin(), f.getMax()};
        }();
        // Cleared so that the counts below cover only this case's events.
        app->p.calls.clear();
        const double y = bar.getCenter().y;
        press(at(bar, 0.25), y);
        EXPECT_FLOAT_EQ(value(), c.quarter) << c.name << " pressed";
        // Thirty pixels below the row, the drag still drives the slider it started on.
        moveTo(at(bar, 0.75), y + 30);
        EXPECT_FLOAT_EQ(value(), c.threeQuarters) << c.name << " dragged, also off its row";
        // Fifty pixels past either end clamps the value to the parameter's own bound.
        moveTo(bar.x + bar.width + 50, y);
        EXPECT_EQ(value(), highest) << c.name << " past the right end";
        moveTo(bar.x - 50, y);
        EXPECT_EQ(value(), lowest) << c.name << " past the left end";
        moveTo(at(bar, 0.5), y);
        release();
        EXPECT_FLOAT_EQ(value(), c.middle) << c.name << " released";
        // Six sets: the press, four moves while the button is held, and the release.
        EXPECT_EQ(app->p.callsOf(c.name), 6) << c.name << ": one set per event";
        moveTo(at(bar, 0.9), y);
        // After the release, moving the pointer no longer sets the value.
        EXPECT_FLOAT_EQ(value(), c.middle) << c.name << ": after the release the pointer moves alone";
        EXPECT_EQ(app->p.totalCalls(), 6) << c.name << ": no other parameter moved";
    }
}

TEST_F(PanelMouse, AToggleFlipsOnEachClick) {
    for (const char* name :
         {"Auto Calibrate", "Calibrate", "Spout for Cal", "Flip H", "Flip V", "Clipping", "Clip Zero"}) {
        // Each name must be a bool parameter of the group.
        auto& flag = app->p.group.get<bool>(name);
        const bool before = flag.get();
        const ofRectangle row = app->panel.getControlShape(name);
        // The test only relies on this one click leaving the flag inverted.
        click(row);
        EXPECT_EQ(flag.get(), !before) << name;
        // Anywhere on the row, the label included.
        press(row.x + row.width - 3, row.y + 1);
        moveTo(row.x + 10, row.y + 5);
        release();
        EXPECT_EQ(flag.get(), before) << name;
        // Two sets per toggle, one for each press-and-release, even though the second one moved
        // while the button was down.
        EXPECT_EQ(app->p.callsOf(name), 2) << name << ": a drag over a toggle sets nothing";
    }
    // Seven toggles at two sets each gives 14.
    EXPECT_EQ(app->p.totalCalls(), 14);
}

TEST_F(PanelMouse, PressesOutsideTheControlsChangeNothing) {
    const ofRectangle shape = app->panel.getShape();
    const ofRectangle flipH = app->panel.getControlShape("Flip H");
    const ofRectangle amplify = app->panel.getControlShape("Amplify");
    // Each point lies just outside a control: one pixel left of the panel, at its right or bottom
    // edge, in the header, on the half pixel above a row, or on a vector's name row, whose own
    // bars sit elsewhere.
    const std::pair<double, double> points[] = {
        {shape.x - 1, flipH.y + 5},                                  // left of the panel
        {shape.x + shape.width, amplify.y + 5},                      // right of it
        {shape.x + 50, shape.y + shape.height},                      // below it
        {shape.x + 50, shape.y + 5},                                 // the header, away from the icons
        {shape.x + 50, amplify.y - 0.5},                             // the line between two rows
        {shape.x + 50, app->panel.getControlShape("Min XYZ").y + 5}, // the row with a vector's name
    };
    for (auto [x, y] : points) {
        press(x, y);
        moveTo(x + 40, y);
        release();
    }
    // No parameter was set by any of these points.
    EXPECT_EQ(app->p.totalCalls(), 0);
    // No stray save icon hit either, because a save would have written the settings file into the
    // temporary folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("kinect2.xml")));
}

TEST_F(PanelMouse, APanelThatIsNotShownTakesNoPresses) {
    const ofRectangle flipV = app->panel.getControlShape("Flip V");
    const ofRectangle amplify = app->panel.getControlShape("Amplify");
    // A main loop step is taken after hiding, so that the panel has gone through a frame in which
    // it was not drawn.
    app->showPanel = false;
    ofMainLoopStep();
    click(flipV);
    press(at(amplify, 0.9), amplify.y + 5);
    release();
    // Covers the save icon as well as the controls.
    click(app->panel.getSaveIconShape());
    EXPECT_EQ(app->p.totalCalls(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("kinect2.xml")));
    // Six events: three press-and-release pairs, all passed on to the application although the
    // panel ignored them.
    EXPECT_EQ(app->heard.size(), 6u) << "the application heard them all";

    app->showPanel = true;
    // Once the panel is drawn again, the same click on Flip V takes effect.
    ofMainLoopStep();
    click(flipV);
    EXPECT_TRUE(app->p.flipV.get());
    ofxPanel unshown;
    unshown.setup(app->p.group, "kinect2.xml", 0, 0);
    click(unshown.getControlShape("Flip H"));
    EXPECT_TRUE(app->p.flipH.get()) << "a panel never drawn takes nothing";
}

// The panel acts on each event before the application's handler runs, and every event still
// reaches the application with its position unchanged.
TEST_F(PanelMouse, TheApplicationHearsEveryEventAfterThePanel) {
    const ofRectangle amplify = app->panel.getControlShape("Amplify");
    const int y = int(amplify.getCenter().y);
    press(at(amplify, 0.5), y);
    moveTo(at(amplify, 0.75), y);
    release();
    // 125.5 is Amplify at half its bar, so the press had already set the value before the
    // application heard it.
    EXPECT_FLOAT_EQ(app->amplifyWhenPressed, 125.5f)
        << "the panel had set the value when the application heard";
    click(app->panel.getControlShape("Flip V"));
    click(app->panel.getSaveIconShape());
    click(app->panel.getHeaderShape());
    press(100, 700);
    release();
    // 622 and 672 sit at half and three quarters of the Amplify bar, so that bar runs 200 pixels
    // from x 522, the panel's x in setup. Flip V's centre is therefore also at 622.
    const int ax = 622, bx = 672, fy = int(app->panel.getControlShape("Flip V").getCenter().y);
    const ofVec3f save = app->panel.getSaveIconShape().getCenter();
    const ofVec3f header = app->panel.getHeaderShape().getCenter();
    auto pos = [](int px, int py) { return std::to_string(px) + "," + std::to_string(py); };
    EXPECT_EQ(app->heard, (std::vector<std::string>{
                              "pressed " + pos(ax, y),
                              "dragged " + pos(bx, y),
                              "released " + pos(bx, y),
                              "pressed " + pos(622, fy),
                              "released " + pos(622, fy),
                              "pressed " + pos(int(save.x), int(save.y)),
                              "released " + pos(int(save.x), int(save.y)),
                              "pressed " + pos(int(header.x), int(header.y)),
                              "released " + pos(int(header.x), int(header.y)),
                              "pressed 100,700",
                              "released 100,700",
                          }));
}

// The save icon writes the file before it raises savePressedE, and the load icon reads it before
// loadPressedE; a missing file is logged, yet the event is still raised.
TEST_F(PanelMouse, TheIconsDoTheirFileWorkBeforeTheirEvents) {
    struct Listener {
        PanelApp* app;
        std::string fileAtSave;
        float amplifyAtLoad = 0;
        int loads = 0, saves = 0;
        std::string path;
        bool onSave() {
            ++saves;
            fileAtSave = ofBufferFromFile(path, ofXml::maxFileBytes).getText();
            return true;
        }
        bool onLoad() {
            ++loads;
            amplifyAtLoad = app->p.amplify.get();
            return true;
        }
    } listener{app.get(), "", 0, 0, 0, dir.file("kinect2.xml")};
    ofAddListener(app->panel.savePressedE, &listener, &Listener::onSave);
    ofAddListener(app->panel.loadPressedE, &listener, &Listener::onLoad);

    app->p.amplify = 7;
    click(app->panel.getSaveIconShape());
    EXPECT_EQ(listener.saves, 1);
    // The file read inside the save handler already holds the value 7, so the writing came first.
    EXPECT_NE(listener.fileAtSave.find("<Amplify>7</Amplify>"), std::string::npos) << listener.fileAtSave;

    app->p.amplify = 9;
    click(app->panel.getLoadIconShape());
    EXPECT_EQ(listener.loads, 1);
    // Amplify was 9 when load was clicked; seeing 7 in the handler shows the file was applied
    // before the event.
    EXPECT_EQ(listener.amplifyAtLoad, 7.0f) << "the file was read before the event";

    // Without a file the icon still raises its event; the values stay.
    std::filesystem::remove(dir.file("kinect2.xml"));
    app->p.amplify = 11;
    test::LogCapture log;
    // Amplify was set to 11 with no file present, so it stays 11 through the load.
    click(app->panel.getLoadIconShape());
    // Exactly one ofXml error is logged for the missing file.
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofXml"), 1u) << "the missing file is named";
    EXPECT_EQ(listener.loads, 2);
    EXPECT_EQ(listener.amplifyAtLoad, 11.0f);
    // Still one save: a load click never raises the save event.
    EXPECT_EQ(listener.saves, 1);
}

TEST_F(PanelMouse, ThePanelHearsOnlyTheWindowItWasSetUpIn) {
    auto other = open();
    ASSERT_TRUE(other);
    const ofRectangle row = app->panel.getControlShape("Flip V");
    ofVec3f c = row.getCenter();
    // The click goes to another window's callbacks at the same coordinates as the Flip V row.
    ofAppGLFWWindow::cursorPosCallback(other->getGLFWWindow(), c.x, c.y);
    ofAppGLFWWindow::mouseButtonCallback(other->getGLFWWindow(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
    ofAppGLFWWindow::mouseButtonCallback(other->getGLFWWindow(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    // Flip V starts false, so false here means the other window's click did not reach the panel.
    EXPECT_FALSE(app->p.flipV.get());
    click(row);
    EXPECT_TRUE(app->p.flipV.get());
}

TEST_F(PanelMouse, ClosingTheWindowStopsThePanelListening) {
    const ofRectangle amplify = app->panel.getControlShape("Amplify");
    press(at(amplify, 0.5), amplify.getCenter().y);
    // The release has two listeners on this window, the panel and the application.
    EXPECT_EQ(window->events().mouseReleased.size(), 2u) << "the panel and the application";
    window->setWindowShouldClose();
    ofMainLoopStep();
    ASSERT_TRUE(window->isClosed());
    // Closing the window removes every mouse listener from its events.
    EXPECT_EQ(window->events().mouseReleased.size(), 0u);
    EXPECT_EQ(window->events().mousePressed.size(), 0u);
    // The single set came from the press; the button was still held when the window closed.
    EXPECT_EQ(app->p.callsOf("Amplify"), 1) << "the release of the held button went to nobody";
}
