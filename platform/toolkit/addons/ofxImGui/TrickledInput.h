#pragma once
// The keys, characters, mouse buttons and pointer moves of the window a Gui is bound to, kept
// in the order GLFW delivered them and handed to ImGui a frame's worth at a time.
//
// Dear ImGui 1.86 reads its keyboard and mouse as states per frame: a key pressed and released
// between two frames (a quick tap at a few frames a second) is never seen down, and a text
// field takes a frame's characters before its keys, so "BackSpace, then 7" within one frame
// would delete the 7. Here every event waits in a queue, and a frame takes events from its
// front until one would undo or reorder what the frame already holds:
//   - a key or mouse button changes at most once per frame, so a tap is down in one frame and
//     up in the next;
//   - one frame holds key presses (and modifier changes), or characters, or mouse buttons,
//     never two of these, so each reaches the widgets after what came before it;
//   - the release of a key that is no modifier, and pointer moves before the frame's first
//     button change, go with any frame (the press is where the pointer was).
// Later Dear ImGui versions call this trickling input.
//
// The window's own callbacks (the toolkit window's, or whoever installed them before) hear
// every event first and at once, as before; then it is queued. Scrolling and focus go straight
// to ImGui's GLFW backend. The backend is set up without callbacks of its own; these stand in
// its place, and the destructor puts the window's callbacks back. Should no frame take events
// for a long time (a held key keeps repeating its character), the oldest beyond maxPending
// goes to ImGui at once, as it would without the queue.

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <imgui.h>

#include <cstddef>
#include <deque>

namespace ofxImGui {

class TrickledInput {
public:
    static constexpr size_t maxPending = 4096;

    // Stands in front of the window's callbacks; events go to that ImGui context.
    TrickledInput(GLFWwindow* window, ImGuiContext* context);
    ~TrickledInput();
    TrickledInput(const TrickledInput&) = delete;
    TrickledInput& operator=(const TrickledInput&) = delete;

    // Hands the next frame's events to the context's IO and sets its mouse: after the GLFW
    // backend's NewFrame (which reads the mouse its own way), before ImGui::NewFrame.
    void takeFrame();

private:
    enum class Kind { key, character, button, move };
    struct Event {
        Kind kind;
        int code; // the key, the character or the button
        bool down;
        ImVec2 at; // where the pointer moved to
    };
    struct Frame;

    static TrickledInput* of(GLFWwindow* window);
    static void onKey(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void onCharacter(GLFWwindow* window, unsigned int c);
    static void onButton(GLFWwindow* window, int button, int action, int mods);
    static void onPointer(GLFWwindow* window, double x, double y);
    static void onEnter(GLFWwindow* window, int entered);
    static void onScroll(GLFWwindow* window, double dx, double dy);
    static void onFocus(GLFWwindow* window, int focused);

    void push(const Event& e);
    void apply(const Event& e, ImGuiIO& io);

    GLFWwindow* window;
    ImGuiContext* context;
    // The window's callbacks before these.
    GLFWkeyfun chainedKey;
    GLFWcharfun chainedCharacter;
    GLFWmousebuttonfun chainedButton;
    GLFWcursorposfun chainedPointer;
    GLFWcursorenterfun chainedEnter;
    GLFWscrollfun chainedScroll;
    GLFWwindowfocusfun chainedFocus;
    std::deque<Event> pending;
    bool buttons[IM_ARRAYSIZE(ImGuiIO::MouseDown)] = {};
    ImVec2 pointer;
};

} // namespace ofxImGui
