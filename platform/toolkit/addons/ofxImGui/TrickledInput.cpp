/*
 * Queues a window's GLFW keyboard and mouse events and feeds them to one ImGui context in
 * frame-sized batches. The constructor installs the static on* callbacks, keeping the ones
 * installed before to call first, and registers the object in a process-wide list that of()
 * searches by window. Each callback hands its event to push, which appends it to the pending
 * deque; takeFrame pops events from the front while a fresh Frame accepts them, applying each to
 * ImGuiIO, then copies the buttons and pointer that apply keeps into the IO. Scroll and focus
 * bypass the queue. The destructor restores the saved callbacks and leaves the list.
 */
#include "TrickledInput.h"

#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <vector>

namespace ofxImGui {

namespace {

// These sizes bound the bitsets below and the key and button codes onKey and onButton accept, so
// io.KeysDown[e.code] and buttons[e.code] stay in range.
constexpr int keyCount = IM_ARRAYSIZE(ImGuiIO::KeysDown);
constexpr int buttonCount = IM_ARRAYSIZE(ImGuiIO::MouseDown);

// GLFW's callbacks carry only the window, and the window's user pointer is the toolkit
// window's: the queues are found by their window.
std::vector<TrickledInput*>& boundInputs() {
    // Several objects may be bound at once; of() returns the first whose window matches.
    static std::vector<TrickledInput*> inputs;
    return inputs;
}

// Makes an ImGui context current for one scope and puts the previous one back.
class ScopedImGuiContext {
public:
    explicit ScopedImGuiContext(ImGuiContext* context) : previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~ScopedImGuiContext() { ImGui::SetCurrentContext(previous); }
    ScopedImGuiContext(const ScopedImGuiContext&) = delete;
    ScopedImGuiContext& operator=(const ScopedImGuiContext&) = delete;

private:
    ImGuiContext* previous;
};

bool isModifier(int key) {
    // GLFW numbers its eight modifier keys in one run from LEFT_SHIFT to RIGHT_SUPER, so one range
    // test covers them all.
    return key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_RIGHT_SUPER;
}

// What a frame holds besides releases and moves.
enum class Group { none, keys, characters, buttons };

} // namespace

// The events one frame has taken so far, and whether the next may join them.
struct TrickledInput::Frame {
    std::bitset<keyCount> keys;
    std::bitset<buttonCount> buttons;
    Group group = Group::none;

    // Example: pending "press A, release A" gives press A to this frame and sets its bit; the
    // release then finds the bit set and waits for the next frame. Pending "character x, press
    // BackSpace" puts the frame in the characters group, so the BackSpace press, joining keys, is
    // refused and waits.
    bool take(const Event& e) {
        Group joins = Group::none;
        switch (e.kind) {
        case Kind::key:
            if (keys[size_t(e.code)])
                return false;
            // The release of a non-modifier joins no group and goes with any frame; a modifier
            // release joins keys, since it changes KeyCtrl and the like.
            if (e.down || isModifier(e.code))
                joins = Group::keys;
            break;
        case Kind::character:
            joins = Group::characters;
            break;
        case Kind::button:
            if (buttons[size_t(e.code)])
                return false;
            joins = Group::buttons;
            break;
        case Kind::move:
            // Once a button has changed this frame, later moves wait, so the press is seen where
            // the pointer was.
            if (buttons.any())
                return false;
            break;
        }
        if (joins != Group::none && group != Group::none && joins != group)
            return false;
        if (joins != Group::none)
            group = joins;
        // Bits are set only once the event is accepted, so a refused event leaves the frame as it
        // was.
        if (e.kind == Kind::key)
            keys.set(size_t(e.code));
        if (e.kind == Kind::button)
            buttons.set(size_t(e.code));
        return true;
    }
};

// -FLT_MAX in both coordinates is ImGui's value for a mouse that is nowhere.
TrickledInput::TrickledInput(GLFWwindow* window, ImGuiContext* context)
    : window(window), context(context), pointer(-FLT_MAX, -FLT_MAX) {
    // GLFW tells of the pointer only when it moves or enters.
    if (glfwGetWindowAttrib(window, GLFW_HOVERED)) {
        double x = 0, y = 0;
        glfwGetCursorPos(window, &x, &y);
        pointer = ImVec2(float(x), float(y));
    }
    // Each glfwSet*Callback returns the callback it replaces; those are called first and put back
    // by the destructor.
    chainedKey = glfwSetKeyCallback(window, onKey);
    chainedCharacter = glfwSetCharCallback(window, onCharacter);
    chainedButton = glfwSetMouseButtonCallback(window, onButton);
    chainedPointer = glfwSetCursorPosCallback(window, onPointer);
    chainedEnter = glfwSetCursorEnterCallback(window, onEnter);
    chainedScroll = glfwSetScrollCallback(window, onScroll);
    chainedFocus = glfwSetWindowFocusCallback(window, onFocus);
    boundInputs().push_back(this);
}

TrickledInput::~TrickledInput() {
    glfwSetKeyCallback(window, chainedKey);
    glfwSetCharCallback(window, chainedCharacter);
    glfwSetMouseButtonCallback(window, chainedButton);
    glfwSetCursorPosCallback(window, chainedPointer);
    glfwSetCursorEnterCallback(window, chainedEnter);
    glfwSetScrollCallback(window, chainedScroll);
    glfwSetWindowFocusCallback(window, chainedFocus);
    auto& inputs = boundInputs();
    inputs.erase(std::remove(inputs.begin(), inputs.end(), this), inputs.end());
}

void TrickledInput::takeFrame() {
    // The IO fetched below belongs to this object's context, whichever context the caller has
    // current.
    ScopedImGuiContext current(context);
    ImGuiIO& io = ImGui::GetIO();
    Frame frame;
    // The loop stops at the first refused event, which stays at the front for the next call; an
    // empty queue still refreshes buttons and pointer below.
    while (!pending.empty() && frame.take(pending.front())) {
        apply(pending.front(), io);
        pending.pop_front();
    }
    // Written every frame, after the GLFW backend's NewFrame, so the backend's own mouse reading
    // is overwritten.
    std::copy(std::begin(buttons), std::end(buttons), std::begin(io.MouseDown));
    io.MousePos = pointer;
}

void TrickledInput::push(const Event& e) {
    // Of moves in a row only the last counts.
    if (e.kind == Kind::move && !pending.empty() && pending.back().kind == Kind::move) {
        pending.back() = e;
        return;
    }
    // The queue never grows past maxPending: the oldest event goes to ImGui straight away, without
    // the frame rules.
    if (pending.size() >= maxPending) {
        ScopedImGuiContext current(context);
        apply(pending.front(), ImGui::GetIO());
        pending.pop_front();
    }
    pending.push_back(e);
}

void TrickledInput::apply(const Event& e, ImGuiIO& io) {
    switch (e.kind) {
    case Kind::key:
        // e.code is within KeysDown, because onKey queues only keys in 0..keyCount-1.
        io.KeysDown[e.code] = e.down;
        // From the keys, as ImGui's GLFW backend does: GLFW's own modifier bits differ between systems.
        io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
        io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
        io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
        io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];
        break;
    case Kind::character:
        io.AddInputCharacter(unsigned(e.code));
        break;
    case Kind::button:
        buttons[e.code] = e.down;
        break;
    case Kind::move:
        pointer = e.at;
        break;
    }
}

TrickledInput* TrickledInput::of(GLFWwindow* window) {
    for (TrickledInput* input : boundInputs())
        if (input->window == window)
            return input;
    return nullptr;
}

// Each callback passes the event on first; the window's own callback may end the Gui (a key
// that closes the window's application), so the queue is looked up again after it.

void TrickledInput::onKey(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (TrickledInput* input = of(window); input && input->chainedKey)
        input->chainedKey(window, key, scancode, action, mods);
    // ImGui repeats a held key itself.
    if (TrickledInput* input = of(window); input && action != GLFW_REPEAT && key >= 0 && key < keyCount)
        input->push({Kind::key, key, action == GLFW_PRESS, {}});
}

void TrickledInput::onCharacter(GLFWwindow* window, unsigned int c) {
    if (TrickledInput* input = of(window); input && input->chainedCharacter)
        input->chainedCharacter(window, c);
    // 0x10FFFF is the largest Unicode code point, so the cast to int keeps the value.
    if (TrickledInput* input = of(window); input && c <= 0x10FFFF)
        input->push({Kind::character, int(c), true, {}});
}

void TrickledInput::onButton(GLFWwindow* window, int button, int action, int mods) {
    if (TrickledInput* input = of(window); input && input->chainedButton)
        input->chainedButton(window, button, action, mods);
    if (TrickledInput* input = of(window); input && button >= 0 && button < buttonCount)
        input->push({Kind::button, button, action == GLFW_PRESS, {}});
}

void TrickledInput::onPointer(GLFWwindow* window, double x, double y) {
    if (TrickledInput* input = of(window); input && input->chainedPointer)
        input->chainedPointer(window, x, y);
    if (TrickledInput* input = of(window))
        input->push({Kind::move, 0, false, ImVec2(float(x), float(y))});
}

void TrickledInput::onEnter(GLFWwindow* window, int entered) {
    if (TrickledInput* input = of(window); input && input->chainedEnter)
        input->chainedEnter(window, entered);
    // An entering pointer is followed by its position; one that left is nowhere.
    if (TrickledInput* input = of(window); input && !entered)
        input->push({Kind::move, 0, false, ImVec2(-FLT_MAX, -FLT_MAX)});
}

void TrickledInput::onScroll(GLFWwindow* window, double dx, double dy) {
    if (TrickledInput* input = of(window); input && input->chainedScroll)
        input->chainedScroll(window, dx, dy);
    if (TrickledInput* input = of(window)) {
        // ImGui's backend callbacks act on the current ImGui context, hence the switch to this one
        // for the call.
        ScopedImGuiContext current(input->context);
        ImGui_ImplGlfw_ScrollCallback(window, dx, dy);
    }
}

void TrickledInput::onFocus(GLFWwindow* window, int focused) {
    if (TrickledInput* input = of(window); input && input->chainedFocus)
        input->chainedFocus(window, focused);
    if (TrickledInput* input = of(window)) {
        ScopedImGuiContext current(input->context);
        ImGui_ImplGlfw_WindowFocusCallback(window, focused);
    }
}

} // namespace ofxImGui
