/*
 * Runs the panel through real ImGui frames without a window and checks what it draws and what
 * input does to its parameters: the widget each parameter type gets by panel style, groups as
 * headers, the window's rectangle, focus and flags, the Option menu, the message box countdown,
 * and edits by simulated clicks, drags and keys. PanelDrawing starts the shared Gui before each
 * test. showOne hooks test::LastItem onto afterItemsEvent, so after every frame the rectangle of
 * the last widget drawn is known. insideFrame and plusButton turn that rectangle into screen
 * points for click, drag and type. A frame must run after adding items before last holds anything.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>

#include "PanelTestSupport.h"
#include "ofColor.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

namespace {

using Panel = ofxImGuiParameter;
using test::Counter;
using test::TestPanel;

// Counts calls of on, which takes no argument, so it can listen to beforeItemsEvent and
// afterItemsEvent.
struct EventCounter {
    int calls = 0;
    void on() { ++calls; }
};

class PanelDrawing : public test::WindowlessPanelTest {
protected:
    // The base setup runs first, then the shared Gui is started, so every test can call frame() at
    // once.
    void SetUp() override {
        WindowlessPanelTest::SetUp();
        startGui();
    }
    // A panel at a known place with one parameter; its widget's rectangle is caught after
    // every frame.
    void showOne(TestPanel& p, ofAbstractParameter& parameter, int style) {
        // A fixed rectangle at the origin keeps computed click points predictable; click(390, 290)
        // in later tests lands on empty window space inside it and is used to leave a field.
        p.setup("Panel", ofRectangle(0, 0, 400, 300), style);
        p.add(parameter);
        p.afterItemsEvent.add(&last, &test::LastItem::onAfterItems);
        // Two frames run before any input, so the widget has been laid out and last holds its
        // rectangle.
        frame(2);
    }
    // FindWindowByName gives null for a window ImGui has never seen, and drawnLastFrame counts
    // that as not drawn; Active is set only for a window begun in the latest frame.
    static ImGuiWindow* window(const std::string& name) { return ImGui::FindWindowByName(name.c_str()); }
    static bool drawnLastFrame(const std::string& name) {
        ImGuiWindow* w = window(name);
        return w && w->Active;
    }
    // Presses at one point and drags by dx over a few frames.
    void drag(float x, float y, float dx) {
        // Half a second passes first, so this press is not paired with an earlier click into a
        // double click.
        clock.advanceMillis(500);
        // Each change of mouse state gets its own frame: hover, press, move, release, because
        // ImGui reads the mouse once per frame.
        moveMouse(x, y);
        frame();
        ImGui::GetIO().MouseDown[0] = true;
        frame();
        moveMouse(x + dx, y);
        frame();
        ImGui::GetIO().MouseDown[0] = false;
        frame();
    }
    // The left part of the last widget, inside its frame.
    ImVec2 insideFrame() const { return ImVec2(last.min.x + 10, last.centerY()); }
    // Centre of the "+" button of an int input: the label follows the buttons after
    // ItemInnerSpacing, so the button's right edge is the item's right minus label width minus
    // that spacing. E.g. max.x 390, label 35 wide, spacing 4, button 19: right 351, centre x
    // 341.5.
    ImVec2 plusButton(const char* label) const {
        const float button = ImGui::GetFrameHeight();
        const float right = last.max.x - ImGui::CalcTextSize(label).x - ImGui::GetStyle().ItemInnerSpacing.x;
        return ImVec2(right - button / 2, last.min.y + button / 2);
    }

    // Rectangle of the last widget drawn, refreshed by onAfterItems after each frame.
    test::LastItem last;
};

} // namespace

// [SECTION] Widget choice

TEST_F(PanelDrawing, EachParameterTypeGetsItsWidgetByPanelStyle) {
    ofParameter<bool> b("b", true);
    ofParameter<int> i("i", 1, 0, 10);
    ofParameter<float> f("f", 1, 0, 10);
    ofParameter<Panel::EnumType> e("e", Panel::EnumType{0, {"x"}});
    ofParameter<ofVec2f> v2("v2", ofVec2f());
    ofParameter<ofVec3f> v3("v3", ofVec3f());
    ofParameter<ofVec4f> v4("v4", ofVec4f());
    ofParameter<ofRectangle> r("r", ofRectangle());
    // The fourth value, 0, 1 or 2, picks input, slider or drag for the item whatever the panel's
    // style.
    ofParameter<Panel::ValueType<float>> vf0("vf0", {0, 1, 2, 0}), vf1("vf1", {0, 1, 2, 1}),
        vf2("vf2", {0, 1, 2, 2});
    ofParameter<Panel::ValueType<int>> vi0("vi0", {0, 1, 2, 0}), vi1("vi1", {0, 1, 2, 1}),
        vi2("vi2", {0, 1, 2, 2});
    ofParameter<ofColor> c("c", ofColor());
    ofParameter<ofFloatColor> fc("fc", ofFloatColor());
    ofParameter<std::string> s("s", "");
    struct Case {
        ofAbstractParameter* parameter;
        // Indexed by panel style: plain int and float get input, slider or drag; every other type
        // gets one widget in all three styles.
        Panel::WidgetFn byStyle[3];
    };
    const Case cases[] = {
        {&b, {&Panel::drawBool, &Panel::drawBool, &Panel::drawBool}},
        {&i, {&Panel::inputInt, &Panel::sliderInt, &Panel::dragInt}},
        {&f, {&Panel::inputFloat, &Panel::sliderFloat, &Panel::dragFloat}},
        {&e, {&Panel::drawEnum, &Panel::drawEnum, &Panel::drawEnum}},
        {&v2, {&Panel::drawVec2f, &Panel::drawVec2f, &Panel::drawVec2f}},
        {&v3, {&Panel::drawVec3f, &Panel::drawVec3f, &Panel::drawVec3f}},
        {&v4, {&Panel::drawVec4f, &Panel::drawVec4f, &Panel::drawVec4f}},
        {&r, {&Panel::drawRectangle, &Panel::drawRectangle, &Panel::drawRectangle}},
        {&vf0, {&Panel::inputFloatValueType, &Panel::inputFloatValueType, &Panel::inputFloatValueType}},
        {&vf1, {&Panel::sliderFloatValueType, &Panel::sliderFloatValueType, &Panel::sliderFloatValueType}},
        {&vf2, {&Panel::dragFloatValueType, &Panel::dragFloatValueType, &Panel::dragFloatValueType}},
        {&vi0, {&Panel::inputIntValueType, &Panel::inputIntValueType, &Panel::inputIntValueType}},
        {&vi1, {&Panel::sliderIntValueType, &Panel::sliderIntValueType, &Panel::sliderIntValueType}},
        {&vi2, {&Panel::dragIntValueType, &Panel::dragIntValueType, &Panel::dragIntValueType}},
        {&c, {&Panel::drawColor, &Panel::drawColor, &Panel::drawColor}},
        {&fc, {&Panel::drawFloatColor, &Panel::drawFloatColor, &Panel::drawFloatColor}},
        {&s, {&Panel::drawString, &Panel::drawString, &Panel::drawString}},
    };
    // A fresh panel per style; the same parameters are added each time, and each item must refer
    // to the parameter itself and start with open at 0.
    for (int style = 0; style < 3; ++style) {
        TestPanel p;
        p.setup("P", style);
        for (const Case& k : cases) {
            Panel::Item* item = p.add(*k.parameter);
            ASSERT_NE(item, nullptr) << k.parameter->getName();
            EXPECT_EQ(item->draw, k.byStyle[style]) << k.parameter->getName() << " style " << style;
            EXPECT_TRUE(item->param->isReferenceTo(*k.parameter));
            EXPECT_EQ(item->open, 0u);
        }
        // One frame runs every chosen draw function once.
        frame(); // every widget draws
    }
}

// Types without a widget (double, long) and a value type whose style is outside 0..2 are refused:
// add returns null, no item is kept and nothing is logged.
TEST_F(PanelDrawing, UnsupportedParametersAreRefusedSilently) {
    TestPanel p;
    p.setup("P", 2);
    ofParameter<double> d("d", 1);
    ofParameter<long> l("l", 1);
    ofParameter<Panel::ValueType<float>> badStyle("v", {0, 1, 2, 3});
    ofParameter<Panel::ValueType<int>> negativeStyle("w", {0, 1, 2, -1});
    test::LogCapture log;
    for (ofAbstractParameter* refused :
         std::initializer_list<ofAbstractParameter*>{&d, &l, &badStyle, &negativeStyle})
        EXPECT_EQ(p.add(*refused), nullptr) << refused->getName();
    EXPECT_TRUE(p.getItems().empty());
    EXPECT_TRUE(log.entries().empty());
}

// A group item has no draw function of its own; its children keep the group's order minus the
// refused double, so "inner" is child 1 with its own child.
TEST_F(PanelDrawing, AGroupBecomesAHeaderOfItsSupportedChildren) {
    TestPanel p;
    p.setup("P", 2);
    ofParameter<bool> flag("flag", true);
    ofParameter<double> unsupported("double", 1);
    ofParameter<std::string> text("text", "t");
    ofParameterGroup inner("inner", text);
    ofParameterGroup outer("outer", flag, unsupported, inner);
    Panel::Item* item = p.add(outer);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->draw, nullptr);
    ASSERT_EQ(item->children.size(), 2u);
    EXPECT_EQ(item->children[0]->draw, &Panel::drawBool);
    EXPECT_EQ(item->children[1]->draw, nullptr);
    ASSERT_EQ(item->children[1]->children.size(), 1u);
    EXPECT_EQ(item->children[1]->children[0]->draw, &Panel::drawString);

    // A group whose children are all refused is still added, as a header with no children.
    ofParameterGroup onlyUnsupported("empty", unsupported);
    Panel::Item* empty = p.add(onlyUnsupported);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->children.empty());
}

TEST_F(PanelDrawing, TheItemKeepsALocalGroupsValuesAlive) {
    TestPanel p;
    ofParameter<bool> flag("flag", false);
    p.setup("P", ofRectangle(0, 0, 400, 300), 2);
    {
        // local is destroyed at the closing brace; the item's group and child names must still
        // read afterwards.
        ofParameterGroup local("Enable", flag);
        p.add(local);
    }
    Panel::Item* group = p.getItems()[0];
    EXPECT_EQ(group->param->getName(), "Enable");
    EXPECT_EQ(group->children[0]->param->getName(), "flag");
}

// [SECTION] The window

TEST_F(PanelDrawing, TheWindowWritesItsRectangleAndFocusBack) {
    // B is set up after A, so its window appears last and takes the focus.
    TestPanel a, b;
    a.setup("A", ofRectangle(10, 20, 200, 150), 2);
    b.setup("B", ofRectangle(300, 20, 200, 150), 2);
    frame(2);
    EXPECT_EQ(a.getRect(), ofRectangle(10, 20, 200, 150));
    EXPECT_FALSE(a.isWindowFocused()) << "the window that appeared last has the focus";
    EXPECT_TRUE(b.isWindowFocused());

    // A click inside A moves the focus there, and the panels report it.
    click(50, 100); // into A
    EXPECT_TRUE(a.isWindowFocused());
    EXPECT_FALSE(b.isWindowFocused());

    // Moved and sized by name through ImGui; the next frame writes the new place and size back
    // into the panel's rectangle.
    ImGui::SetWindowPos("A", ImVec2(40, 60));
    ImGui::SetWindowSize("A", ImVec2(220, 170));
    frame();
    EXPECT_EQ(a.getRect(), ofRectangle(40, 60, 220, 170));
}

TEST_F(PanelDrawing, ThePanelHasAMenuBarAndScrollsSidewaysTheMessageBoxIsFixed) {
    TestPanel p;
    p.setup("Settings", 2);
    p.showMessage("Info", "Load Success");
    frame();
    // The message box is its own window, named after the panel, "::" and the message title.
    EXPECT_EQ(window("Settings")->Flags, 1024 | 2048); // menu bar, horizontal scroll bar
    // No resize, no move, no scroll bar, no scrolling with the mouse, no collapse.
    EXPECT_EQ(window("Settings::Info")->Flags, 2 | 4 | 8 | 16 | 32);
}

TEST_F(PanelDrawing, ARectangleSetWhileTheWindowIsShownDoesNotMoveIt) {
    TestPanel p;
    p.setup("P", ofRectangle(10, 20, 200, 150), 2);
    frame();
    // While the window is shown ImGui owns its place; the next frame overwrites the assigned
    // rectangle with the window's.
    p.rect = ofRectangle(500, 500, 100, 100);
    frame();
    EXPECT_EQ(p.getRect(), ofRectangle(10, 20, 200, 150));

    // Hidden, then shown again: the window appears at the rectangle it was given meanwhile.
    p.visible = false;
    frame();
    EXPECT_FALSE(drawnLastFrame("P"));
    // While hidden, the rectangle assigned stays, and the window appears there when shown again.
    p.rect = ofRectangle(50, 60, 210, 160);
    frame();
    EXPECT_EQ(p.getRect(), ofRectangle(50, 60, 210, 160)) << "a hidden panel keeps its rectangle";
    p.visible = true;
    frame();
    EXPECT_EQ(p.getRect(), ofRectangle(50, 60, 210, 160));
    EXPECT_EQ(window("P")->Pos.x, 50);
}

TEST_F(PanelDrawing, ACollapsedWindowDrawsNoItemsAndKeepsItsState) {
    TestPanel p;
    ofParameter<bool> flag("flag", true);
    showOne(p, flag, 2);
    EventCounter before, after;
    p.beforeItemsEvent.add(&before, &EventCounter::on);
    p.afterItemsEvent.add(&after, &EventCounter::on);
    frame();
    EXPECT_EQ(before.calls, 1);
    EXPECT_EQ(after.calls, 1);
    // Collapsed: neither event fires, since no items are drawn, yet rectangle and focus stay as
    // they were.
    ImGui::SetWindowCollapsed("Panel", true);
    bool focused = p.isWindowFocused();
    frame(3);
    EXPECT_EQ(before.calls, 1);
    EXPECT_EQ(after.calls, 1);
    EXPECT_EQ(p.getRect(), ofRectangle(0, 0, 400, 300));
    EXPECT_EQ(p.isWindowFocused(), focused);
}

TEST_F(PanelDrawing, APanelWithoutANameStillDraws) {
    TestPanel p;
    ofParameter<bool> flag("", true);
    p.setup("", 2);
    p.add(flag);
    frame(2);
    // Set up without a rectangle, the panel falls back to defaultRect.
    EXPECT_EQ(p.getRect(), ofxImGuiParameter::defaultRect);
}

// [SECTION] Menus

TEST_F(PanelDrawing, TheOptionMenuHidesThePanelFromTheNextFrame) {
    TestPanel p;
    p.setup("Panel", ofRectangle(0, 0, 300, 200), 2);
    frame();
    // Opens the Option menu, the first menu ImGui opens in this window, whose popup it names
    // "##Menu_00", and returns its height.
    auto optionMenuHeight = [&] {
        ImGuiWindow* w = window("Panel");
        ImRect bar = w->MenuBarRect();
        // Menus follow each other after the window padding, each its text wide plus twice the
        // item spacing, and start half a spacing into their slot.
        const ImGuiStyle& style = ImGui::GetStyle();
        // E.g. padding 8, "File" 28 wide, spacing 8, "Option" 42 wide: x is the bar's left plus 8
        // + 28 + 20 + 21 = 77.
        float x = bar.Min.x + style.WindowPadding.x + ImGui::CalcTextSize("File").x +
                  2.5f * style.ItemSpacing.x + ImGui::CalcTextSize("Option").x / 2;
        click(x, (bar.Min.y + bar.Max.y) / 2);
        ImGuiWindow* popup = window("##Menu_00");
        EXPECT_TRUE(popup && popup->Active) << "the Option menu is open";
        return popup ? popup->Size.y : 0.0f;
    };
    float withAutoGone = optionMenuHeight();
    click(5, 190); // closes the menu
    p.enableMessage = false;
    frame();
    float withoutAutoGone = optionMenuHeight();
    // Exactly one row, font size plus vertical item spacing, disappears from the menu when
    // messages are disabled.
    EXPECT_FLOAT_EQ(withAutoGone - withoutAutoGone, ImGui::GetFontSize() + ImGui::GetStyle().ItemSpacing.y)
        << "\"Message Auto Gone\" is listed only while messages are enabled";

    // The first entry is "Hidden".
    ImGuiWindow* popup = window("##Menu_00");
    ASSERT_NE(popup, nullptr);
    // The first entry's middle: the popup's top plus window padding plus half a line.
    click(popup->Pos.x + 20, popup->Pos.y + ImGui::GetStyle().WindowPadding.y + ImGui::GetFontSize() / 2);
    // The click hides the panel at once; the window is no longer begun from the next frame.
    EXPECT_FALSE(p.isVisible());
    frame();
    EXPECT_FALSE(drawnLastFrame("Panel"));
}

// [SECTION] Messages

TEST_F(PanelDrawing, AMessageBoxIsCentredAndCountsDownItsFrames) {
    TestPanel p;
    p.setup("Settings", 2);
    p.showMessage("Info", "Load Success");
    // A new message counts 30 frames; each drawn frame with auto gone lowers it by one, so after
    // the 30th frame it reads 0 while the box was still drawn.
    ASSERT_EQ(p.getMessageCountdown(), 30u);
    frame();
    ImGuiWindow* box = window("Settings::Info");
    ASSERT_TRUE(box && box->Active);
    // At least 160 x 30; the text line plus 3 + 5 + 50 high; centred on the 1024 x 768 window.
    const ImVec2 text = ImGui::CalcTextSize("Load Success");
    // E.g. a 13 pixel line: 13 + 58 = 71 high, placed at (768 - 71) / 2 = 348 by integer division.
    const float height = std::max(30.0f, float(int(text.y + 58)));
    EXPECT_EQ(box->Size.x, 160);
    EXPECT_EQ(box->Size.y, height);
    EXPECT_EQ(box->Pos.x, (1024 - 160) / 2);
    EXPECT_EQ(box->Pos.y, float((768 - int(height)) / 2));
    EXPECT_EQ(p.getMessageCountdown(), 29u);
    frame(29);
    EXPECT_EQ(p.getMessageCountdown(), 0u);
    EXPECT_TRUE(drawnLastFrame("Settings::Info")) << "the 30th frame still shows it";
    frame();
    EXPECT_FALSE(drawnLastFrame("Settings::Info"));
}

TEST_F(PanelDrawing, AHiddenPanelStillShowsItsMessage) {
    TestPanel p;
    p.setup("Settings", 2);
    p.visible = false;
    p.showMessage("Info", "Save Success");
    frame();
    // The message box is drawn even while the panel's own window is not.
    EXPECT_TRUE(drawnLastFrame("Settings::Info"));
    EXPECT_FALSE(drawnLastFrame("Settings"));
}

TEST_F(PanelDrawing, AConfirmBoxWaitsForItsButton) {
    TestPanel p;
    p.setup("Settings", 2);
    p.messageAutoGone = false;
    p.showMessage("Error", "Save Failed");
    frame(40);
    // Without auto gone the countdown stays at 30, however many frames pass.
    EXPECT_EQ(p.getMessageCountdown(), 30u) << "no count down without auto gone";
    ImGuiWindow* box = window("Settings::Error");
    ASSERT_TRUE(box && box->Active);
    // Two text lines high: the message and the button's line, plus the same 58.
    EXPECT_EQ(box->Size.y, float(int(ImGui::CalcTextSize("Save Failed").y * 2 + 58)));
    // The button was the box's last item: its line ends where the previous line's cursor stood.
    const float buttonWidth = ImGui::CalcTextSize("Confirm").x + 2 * ImGui::GetStyle().FramePadding.x;
    ImVec2 end = box->DC.CursorPosPrevLine;
    click(end.x - buttonWidth / 2, end.y + box->DC.PrevLineSize.y / 2);
    // The button sets the countdown to 0 at once; the box is gone the next frame.
    EXPECT_EQ(p.getMessageCountdown(), 0u);
    frame();
    EXPECT_FALSE(drawnLastFrame("Settings::Error"));
}

TEST_F(PanelDrawing, SwitchingAutoGoneOnMakesAWaitingBoxCountDown) {
    TestPanel p;
    p.setup("Settings", 2);
    p.messageAutoGone = false;
    p.showMessage("Info", "x");
    frame(5);
    p.messageAutoGone = true;
    // Five frames wait at 30, then five count down: 30 - 5 = 25.
    frame(5);
    EXPECT_EQ(p.getMessageCountdown(), 25u);
}

// [SECTION] Editing through ImGui

TEST_F(PanelDrawing, ACheckboxClickSetsTheParameterAndFiresItsListeners) {
    TestPanel p;
    ofParameter<bool> flag("flag", false);
    Counter<bool> fired;
    flag.addListener(&fired, &Counter<bool>::on);
    showOne(p, flag, 2);
    EXPECT_EQ(fired.calls, 0) << "drawing alone sets nothing";
    // Five pixels in from the left lands on the checkbox square.
    click(last.min.x + 5, last.centerY());
    EXPECT_TRUE(flag.get());
    EXPECT_EQ(fired.calls, 1);
    EXPECT_TRUE(fired.last);
}

TEST_F(PanelDrawing, DragsMoveByTheSpeedFromTheBoundsPerPixel) {
    struct Case {
        float min, max, start, dx, expected;
    };
    // Float drags round to the shown three decimals.
    const Case floats[] = {{0, 1, 0.5f, 20, 0.6f}, {0, 10, 1, 10, 1.5f}, {0, 1, 0.9f, 50, 1.0f}};
    for (const Case& c : floats) {
        TestPanel p;
        ofParameter<float> value("value", c.start, c.min, c.max);
        showOne(p, value, 2);
        drag(insideFrame().x, insideFrame().y, c.dx);
        EXPECT_NEAR(value.get(), c.expected, 1e-6) << c.min << ".." << c.max << " by " << c.dx;
        // The panel leaves the shared Gui before it is destroyed; one more frame without it leaves
        // the next case's panel drawn alone.
        p.unregister();
        frame();
    }
    TestPanel p;
    ofParameter<int> count("count", 500, 1, 1000);
    showOne(p, count, 2);
    drag(insideFrame().x, insideFrame().y, 10);
    // 999 / 200 = 4.995 per pixel, 10 pixels give 49.95, and 500 + 49.95 ends as 549.
    EXPECT_EQ(count.get(), 549) << "10 pixels at 4.995 per pixel";
}

TEST_F(PanelDrawing, IntInputStepsByItsButtonsAndClampsWhatIsTyped) {
    struct Case {
        int min, max, step, fastStep;
    };
    // The step sizes follow the range: 1 and 5 for 0..50, 10 and 100 for 0..1000.
    const Case cases[] = {{0, 50, 1, 5}, {0, 1000, 10, 100}};
    for (const Case& c : cases) {
        TestPanel p;
        ofParameter<int> count("count", 0, c.min, c.max);
        showOne(p, count, 0);
        ImVec2 plus = plusButton("count");
        click(plus.x, plus.y);
        EXPECT_EQ(count.get(), c.step);
        click(plus.x, plus.y, true);
        EXPECT_EQ(count.get(), c.step + c.fastStep) << "Ctrl gives the fast step";

        // Reset and drawn once so the field shows 0 before it is typed into.
        count = 0;
        frame();
        // 100 pixels in lands on the text area, not on a button.
        click(insideFrame().x + 100, insideFrame().y);
        type("5000");
        EXPECT_EQ(count.get(), c.max) << "typed 5000 into " << c.min << ".." << c.max;
        click(390, 290); // leave the field
        p.unregister();
        frame();
    }
}

TEST_F(PanelDrawing, OnlyTheInputWidgetsClamp) {
    struct Case {
        int style;
        bool ctrlClick;
        float expected;
    };
    // A drag or a slider turns into a text field on Ctrl+click; what is typed there stays.
    const Case cases[] = {{0, false, 1.0f}, {1, true, 5000.0f}, {2, true, 5000.0f}};
    for (const Case& c : cases) {
        TestPanel p;
        ofParameter<float> gain("gain", 0, 0, 1);
        showOne(p, gain, c.style);
        // A click into a field selects all of its text; typing replaces it.
        click(insideFrame().x + 100, insideFrame().y, c.ctrlClick);
        type("5000");
        click(390, 290);
        EXPECT_FLOAT_EQ(gain.get(), c.expected) << "style " << c.style;
        p.unregister();
        frame();
    }
}

// ImGui parses an edited field back from its text, so the text must hold the value's digits:
// an edit that keeps them (here a digit added at the end) keeps the value.
TEST_F(PanelDrawing, FloatInputFieldsEditSixDecimals) {
    ofParameter<float> plain("plain", 0.1234567f, 0, 1);
    ofParameter<Panel::ValueType<float>> own("own", {0.1234567f, 0.01f, 0.1f, Panel::InputField});
    struct Case {
        ofAbstractParameter* parameter;
        std::function<float()> value;
    };
    const Case cases[] = {{&plain, [&] { return plain.get(); }}, {&own, [&] { return own.get().value; }}};
    ImGuiIO& io = ImGui::GetIO();
    // The End key moves the cursor behind the selected text, so the typed "9" is appended and does
    // not replace it.
    constexpr int endKey = 300; // no backend maps the keys here
    io.KeyMap[ImGuiKey_End] = endKey;
    for (const Case& c : cases) {
        TestPanel p;
        showOne(p, *c.parameter, 0);
        click(insideFrame().x + 100, insideFrame().y);
        const ImGuiInputTextState* field = ImGui::GetInputTextState(ImGui::GetActiveID());
        ASSERT_NE(field, nullptr) << c.parameter->getName() << ": the click starts an edit";
        // Six decimals: 0.1234567 is shown rounded to 0.123457, and appending 9 gives 0.1234579.
        EXPECT_STREQ(field->InitialTextA.Data, "0.123457") << c.parameter->getName();
        io.KeysDown[endKey] = true;
        frame();
        io.KeysDown[endKey] = false;
        type("9");
        EXPECT_FLOAT_EQ(c.value(), 0.1234579f) << c.parameter->getName();
        click(390, 290); // leave the field
        p.unregister();
        frame();
    }
}

TEST_F(PanelDrawing, TextEditingSetsTheString) {
    TestPanel p;
    ofParameter<std::string> text("name", "");
    Counter<std::string> fired;
    text.addListener(&fired, &Counter<std::string>::on);
    showOne(p, text, 2);
    click(insideFrame().x, insideFrame().y);
    type("Spout");
    EXPECT_EQ(text.get(), "Spout");
    // At least once, since listeners may fire for each typed character.
    EXPECT_GE(fired.calls, 1);
}

TEST_F(PanelDrawing, EquallyNamedParametersEachKeepTheirOwnWidget) {
    TestPanel p;
    // Both labelled "flag", which in plain ImGui would give both checkboxes one ID; a click on one
    // must change only that parameter.
    ofParameter<bool> first("flag", false), second("flag", false);
    p.setup("Panel", ofRectangle(0, 0, 400, 300), 2);
    p.add(first);
    p.add(second);
    p.afterItemsEvent.add(&last, &test::LastItem::onAfterItems);
    frame(2);
    click(last.min.x + 5, last.centerY());
    EXPECT_FALSE(first.get());
    EXPECT_TRUE(second.get());
    const float row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    // One row up, frame height plus item spacing, is the first checkbox.
    click(last.min.x + 5, last.centerY() - row);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
}

TEST_F(PanelDrawing, AGroupsOpenFlagFollowsItsHeaderAndIsAppliedWhenItAppears) {
    TestPanel p;
    ofParameter<bool> flag("flag", false);
    ofParameterGroup group("group", flag);
    p.setup("Panel", ofRectangle(0, 0, 400, 300), 2);
    Panel::Item* item = p.add(group);
    // A stored open flag set before the first frame opens the header when it first appears.
    item->open = 1; // as a settings file loaded before the first frame would
    p.afterItemsEvent.add(&last, &test::LastItem::onAfterItems);
    frame(2);
    EXPECT_EQ(item->open, 1u);
    EXPECT_EQ(last.min.x, window("Panel")->Pos.x + ImGui::GetStyle().WindowPadding.x + 16)
        << "the child stands 8 + 8 pixels in";
    // Clicking the header (one row above the child) closes it.
    const float row = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemSpacing.y;
    click(last.min.x + 30, last.centerY() - row);
    EXPECT_EQ(item->open, 0u);
    // While the header is shown its ImGui state wins: the next frame sets open back to 0.
    item->open = 1; // while the header is shown a stored flag does not open it
    frame();
    EXPECT_EQ(item->open, 0u);
}
