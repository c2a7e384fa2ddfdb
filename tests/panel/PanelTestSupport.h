#pragma once
// Fixtures for the panel suites: a panel whose state the tests may set, held keys, and a
// windowless ImGui frame loop on a toolkit stand-in window with a settable clock.

#include <gtest/gtest.h>
#include <imgui.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofxImGuiParameter.h"

namespace test {

// The panel with its state open to the tests.
struct TestPanel : ofxImGuiParameter {
    using ofxImGuiParameter::enableMessage;
    using ofxImGuiParameter::lockShortcut;
    using ofxImGuiParameter::messageAutoGone;
    using ofxImGuiParameter::messageCountdown;
    using ofxImGuiParameter::rect;
    using ofxImGuiParameter::visible;
    using ofxImGuiParameter::windowFocused;
};

// Presses keys on the current window's events for one scope and releases them after.
class HeldKeys {
public:
    HeldKeys(std::initializer_list<int> keys) : keys(keys) {
        for (int k : this->keys)
            ofEvents().notifyKeyPressed(k);
    }
    ~HeldKeys() {
        for (int k : keys)
            ofEvents().notifyKeyReleased(k);
    }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    std::vector<int> keys;
};

// A letter key as the window layer reports it: the character and the physical key's code.
inline void pressLetter(char upper) {
    ofEvents().notifyKeyPressed(upper + ('a' - 'A'), upper);
    ofEvents().notifyKeyReleased(upper + ('a' - 'A'), upper);
}

// Panels drawn by drawAll without any window: the shared Gui runs ImGui without backends,
// so the tests feed the mouse and characters into ImGui's IO themselves.
class WindowlessPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        current = std::make_unique<ofScopedCurrentWindow>(&window);
        window.events().setMeasuredFrameRate(60);
        ofSetDataPathRoot(dir.path());
    }
    void TearDown() override {
        ofxImGuiParameter::exitAll();
        current.reset();
    }
    // Creates the shared Gui; ImGui's own settings file is not written by tests.
    void startGui() {
        ofxImGuiParameter::setupGui();
        ImGui::GetIO().IniFilename = nullptr;
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.advanceMillis(16);
            ofxImGuiParameter::drawAll();
        }
    }
    void moveMouse(float x, float y) { ImGui::GetIO().MousePos = ImVec2(x, y); }
    // Press, then release, each held for one frame. Clicks are kept apart in time so that
    // two of them never make a double click.
    void click(float x, float y, bool ctrl = false) {
        ImGuiIO& io = ImGui::GetIO();
        clock.advanceMillis(500);
        moveMouse(x, y);
        frame();
        io.KeyCtrl = ctrl;
        io.MouseDown[0] = true;
        frame();
        io.MouseDown[0] = false;
        frame();
        io.KeyCtrl = false;
    }
    void type(const char* text) {
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
    }

    ofAppNoWindow window;
    std::unique_ptr<ofScopedCurrentWindow> current;
    ManualClock clock;
    TempDir dir;
};

// Counts a parameter's change notifications and keeps the last value.
template <class T> struct Counter {
    int calls = 0;
    T last{};
    void on(T& value) {
        ++calls;
        last = value;
    }
};

// The rectangle of the last item drawn in a panel, caught after its items.
struct LastItem {
    ImVec2 min, max;
    void onAfterItems() {
        min = ImGui::GetItemRectMin();
        max = ImGui::GetItemRectMax();
    }
    float centerY() const { return (min.y + max.y) / 2; }
};

} // namespace test
