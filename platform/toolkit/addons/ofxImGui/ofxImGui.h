#pragma once
// The toolkit addon that runs one Dear ImGui context in a window.
//
//   ofxImGui::Gui gui;
//   gui.setup();              // in the set-up of the application whose window shows it
//   gui.begin(); ...ImGui calls...; gui.end();   // once per frame, in that window's draw
//   gui.exit();               // before the window goes
//
// setup() binds a new ImGui context to the GLFW window that is current at that moment
// (glfwGetCurrentContext()), with ImGui's GLFW platform and OpenGL 3 renderer backends. Its
// input callbacks (TrickledInput.h) stand in front of those the window layer already installed
// and pass every event on to them at once, so the window's application still hears its keys
// and mouse as before; ImGui takes the events in their order, a frame's worth at each begin(),
// so that a key tapped or a button clicked between two frames still reaches the widgets. A
// further setup() of a Gui that is set up changes nothing.
//
// Without a current window (windowless runs, tests of the panels' logic) the context runs
// without backends: frames are laid out for the current toolkit window's size and nothing is
// drawn; input then comes only from what the caller puts into ImGui's IO.
//
// ImGui's record of its window settings, "imgui.ini" in the working folder (io.IniFilename),
// is read and written here instead of by ImGui, by the toolkit's rules for files
// (TrustedFolder.h): its folder is opened once, at the first frame, and used only when no one
// else can write into it (else that is said once and ImGui keeps no file); the file is read
// then only when it is a regular file of the running user or root of at most maxIniFileBytes
// (anything else is said once and passed over), and written into that same open folder, whole,
// through a temporary file that no planted link can redirect, whenever ImGui asks and at
// exit(); a failed write is logged. A caller that empties io.IniFilename before the first
// frame keeps ImGui away from any file.
// Cost: the frame's widgets plus one draw call per ImGui clip rectangle; the renderer saves
// and restores the GL state it touches. Failures: a renderer that cannot start is logged
// under "ofxImGui" and the Gui falls back to running without backends. exit(), and so the
// destructor, releases the renderer's GL objects with the bound window's context current,
// so it must run while that window exists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct GLFWwindow;
struct ImGuiContext;
class TrustedFolder;

namespace ofxImGui {

class TrickledInput;

class Gui {
public:
    // The largest "imgui.ini" that is read; it holds a few lines per window.
    static constexpr size_t maxIniFileBytes = size_t(1) << 20;

    Gui();
    ~Gui();
    Gui(const Gui&) = delete;
    Gui& operator=(const Gui&) = delete;

    void setup();
    // Starts a frame; ImGui calls may follow until end().
    void begin();
    // Ends the frame and renders it into the bound window.
    void end();
    // Shuts the backends down and ends the ImGui context.
    void exit();

    bool isSetup() const { return context != nullptr; }
    // The window the Gui draws into; null when it runs without one.
    GLFWwindow* getWindow() const { return window; }
    ImGuiContext* getContext() const { return context; }

private:
    void beginWithoutWindow();
    void takeIniFile();
    void saveIniFile();

    ImGuiContext* context = nullptr;
    GLFWwindow* window = nullptr;
    std::unique_ptr<TrickledInput> input; // while bound to a window
    bool inFrame = false;
    uint64_t lastFrameMicros = 0;
    bool iniTaken = false;
    std::string iniFile; // empty: no file
    std::shared_ptr<const TrustedFolder> iniFolder;
    std::string iniName; // in iniFolder
};

} // namespace ofxImGui
