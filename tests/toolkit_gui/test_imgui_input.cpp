// The ImGui layer in a hidden toolkit window, its keys, characters and clicks fed through the
// callbacks that GLFW holds for the window, as GLFW delivers them. A quick tap at a low frame
// rate is a press and its release between the same two frames.

#include <imgui.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "ofxImGui.h"

namespace {

// An application with one text field and two check boxes in an ImGui window, as the panels
// have them.
struct FieldApp : ofBaseApp {
    ofxImGui::Gui gui;
    char text[64] = "";
    bool showField = true, focusField = false;
    bool first = false, second = false;
    ImVec2 firstAt, secondAt; // the check boxes' centres
    std::vector<int> pressed, released;

    void setup() override {
        gui.setup();
        ImGui::GetIO().IniFilename = nullptr;
    }
    void draw() override {
        gui.begin();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("input", nullptr, ImGuiWindowFlags_NoDecoration);
        if (showField) {
            if (focusField)
                ImGui::SetKeyboardFocusHere();
            focusField = false;
            ImGui::InputText("field", text, sizeof text);
        }
        ImGui::Checkbox("first", &first);
        firstAt = centre();
        ImGui::Checkbox("second", &second);
        secondAt = centre();
        ImGui::End();
        gui.end();
    }
    void exit() override { gui.exit(); }
    void keyPressed(int key) override { pressed.push_back(key); }
    void keyReleased(int key) override { released.push_back(key); }

    static ImVec2 centre() {
        ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        return ImVec2(min.x + (max.x - min.x) / 4, (min.y + max.y) / 2); // on the box, not its label
    }
};

// The callback GLFW calls for the window now.
template <class Fun> Fun installed(Fun (*set)(GLFWwindow*, Fun), GLFWwindow* window) {
    Fun current = set(window, nullptr);
    set(window, current);
    return current;
}

class ImGuiInput : public test::WindowTest {
protected:
    void SetUp() override {
        test::WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window = open(test::hiddenWindow(320, 240));
        ASSERT_TRUE(window);
        app = std::make_shared<FieldApp>();
        ofRunApp(window, app);
        frames(2);
    }
    GLFWwindow* handle() const { return window->getGLFWWindow(); }

    // Events between two frames.
    void key(int k, int action) {
        const int mods = ctrlHeld ? GLFW_MOD_CONTROL : 0;
        if (k == GLFW_KEY_LEFT_CONTROL)
            ctrlHeld = action == GLFW_PRESS;
        installed(glfwSetKeyCallback, handle())(handle(), k, 0, action, mods);
    }
    void tap(int k) {
        key(k, GLFW_PRESS);
        key(k, GLFW_RELEASE);
    }
    // A key with a character: its press, the character, its release.
    void type(char c) {
        const int k = c >= 'a' && c <= 'z' ? GLFW_KEY_A + (c - 'a') : GLFW_KEY_0 + (c - '0');
        key(k, GLFW_PRESS);
        installed(glfwSetCharCallback, handle())(handle(), unsigned(c));
        key(k, GLFW_RELEASE);
    }
    void type(const std::string& text) {
        for (char c : text)
            type(c);
    }
    void click(ImVec2 at) {
        installed(glfwSetCursorPosCallback, handle())(handle(), at.x, at.y);
        installed(glfwSetMouseButtonCallback, handle())(handle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_PRESS, 0);
        installed(glfwSetMouseButtonCallback, handle())(handle(), GLFW_MOUSE_BUTTON_LEFT, GLFW_RELEASE, 0);
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i)
            ofMainLoopStep();
    }
    // Enough frames for every event so far: a frame takes at least one.
    void settle() { frames(40); }

    // The field holding `text`, being edited with the cursor at its end; every event of the
    // set-up in frames of its own.
    void editField(const char* text) {
        app->showField = false; // ImGui lets go of a field that is not drawn
        frames(2);
        std::strcpy(app->text, text);
        app->showField = app->focusField = true;
        frames(2);
        key(GLFW_KEY_END, GLFW_PRESS);
        frames(1);
        key(GLFW_KEY_END, GLFW_RELEASE);
        frames(1);
    }

    std::shared_ptr<ofAppGLFWWindow> window;
    std::shared_ptr<FieldApp> app;
    bool ctrlHeld = false;
};

} // namespace

TEST_F(ImGuiInput, KeysAndCharactersBetweenTwoFramesReachTheFieldInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void()> events;
        const char* result;
    };
    const Case cases[] = {
        {"BackSpace tapped", [this] { tap(GLFW_KEY_BACKSPACE); }, "300"},
        {"BackSpace tapped twice",
         [this] {
             tap(GLFW_KEY_BACKSPACE);
             tap(GLFW_KEY_BACKSPACE);
         },
         "30"},
        {"Ctrl+A, then typing",
         [this] {
             key(GLFW_KEY_LEFT_CONTROL, GLFW_PRESS);
             tap(GLFW_KEY_A);
             key(GLFW_KEY_LEFT_CONTROL, GLFW_RELEASE);
             type("3334");
         },
         "3334"},
        {"a character, then BackSpace",
         [this] {
             type('7');
             tap(GLFW_KEY_BACKSPACE);
         },
         "3001"},
        {"BackSpace, then a character",
         [this] {
             tap(GLFW_KEY_BACKSPACE);
             type('7');
         },
         "3007"},
        {"Home, then a character",
         [this] {
             tap(GLFW_KEY_HOME);
             type('9');
         },
         "93001"},
    };
    for (const Case& c : cases) {
        editField("3001");
        ASSERT_STREQ(app->text, "3001") << c.what << ": the field before";
        c.events();
        settle();
        EXPECT_STREQ(app->text, c.result) << c.what;
    }
}

TEST_F(ImGuiInput, TheApplicationHearsEachKeyAtOnce) {
    app->pressed.clear();
    app->released.clear();
    tap(GLFW_KEY_BACKSPACE);
    tap(GLFW_KEY_END);
    EXPECT_EQ(app->pressed, (std::vector<int>{OF_KEY_BACKSPACE, OF_KEY_END})) << "before any frame";
    EXPECT_EQ(app->released, (std::vector<int>{OF_KEY_BACKSPACE, OF_KEY_END}));
    settle();
    EXPECT_EQ(app->pressed.size(), 2u) << "and only once";
}

TEST_F(ImGuiInput, AClickBetweenTwoFramesTogglesTheBoxUnderIt) {
    click(app->firstAt);
    settle();
    EXPECT_TRUE(app->first);
    EXPECT_FALSE(app->second);
    // Two clicks, each where it was pressed.
    click(app->secondAt);
    click(app->firstAt);
    settle();
    EXPECT_FALSE(app->first);
    EXPECT_TRUE(app->second);
}
