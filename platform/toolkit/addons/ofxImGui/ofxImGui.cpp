#include "ofxImGui.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "TrickledInput.h"
#include "TrustedFolder.h"
#include "ofAppBaseWindow.h"
#include "ofFileUtils.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace ofxImGui {

namespace {

// ImGui refuses a frame whose time step is not positive; two frames inside one tick of the
// clock (or a clock that tests hold still) must not stop the program.
constexpr float fallbackDeltaTime = 1.0f / 60.0f;

// Makes a window's context current for one scope and puts the previous one back.
class ScopedContext {
public:
    explicit ScopedContext(GLFWwindow* window) : previous(glfwGetCurrentContext()) {
        if (window != previous)
            glfwMakeContextCurrent(window);
    }
    ~ScopedContext() {
        if (glfwGetCurrentContext() != previous)
            glfwMakeContextCurrent(previous);
    }
    ScopedContext(const ScopedContext&) = delete;
    ScopedContext& operator=(const ScopedContext&) = delete;

private:
    GLFWwindow* previous;
};

} // namespace

Gui::Gui() = default;

Gui::~Gui() {
    exit();
}

void Gui::setup() {
    if (context) {
        ImGui::SetCurrentContext(context);
        return;
    }
    IMGUI_CHECKVERSION();
    context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGui::StyleColorsDark();

    window = glfwGetCurrentContext();
    if (!window)
        return;
    // Without callbacks of its own: TrickledInput stands in their place.
    if (!ImGui_ImplGlfw_InitForOpenGL(window, false)) {
        ofLogError("ofxImGui") << "couldn't bind ImGui to the window; running without it";
        window = nullptr;
        return;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 430 core")) {
        ofLogError("ofxImGui") << "couldn't start ImGui's OpenGL renderer; nothing will be drawn";
        ImGui_ImplGlfw_Shutdown();
        window = nullptr;
        return;
    }
    input = std::make_unique<TrickledInput>(window, context);
}

void Gui::begin() {
    if (!context || inFrame)
        return;
    ImGui::SetCurrentContext(context);
    if (window) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        input->takeFrame();
    } else {
        beginWithoutWindow();
    }
    ImGuiIO& io = ImGui::GetIO();
    if (!(io.DeltaTime > 0.0f))
        io.DeltaTime = fallbackDeltaTime;
    takeIniFile();
    ImGui::NewFrame();
    inFrame = true;
}

void Gui::beginWithoutWindow() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(std::max(ofGetWidth(), 0)), float(std::max(ofGetHeight(), 0)));
    uint64_t now = ofGetElapsedTimeMicros();
    io.DeltaTime = now > lastFrameMicros ? float(double(now - lastFrameMicros) / 1e6) : 0.0f;
    lastFrameMicros = now;
    // Without a renderer nobody uploads the font atlas, but ImGui needs it built to lay out text.
    if (!io.Fonts->IsBuilt()) {
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    }
}

void Gui::end() {
    if (!context || !inFrame)
        return;
    ImGui::SetCurrentContext(context);
    ImGui::Render();
    if (window)
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    inFrame = false;
    if (!iniFile.empty() && ImGui::GetIO().WantSaveIniSettings)
        saveIniFile();
}

// ImGui reads its file at the first frame itself; this reads it instead, before that frame,
// and leaves ImGui without a file name, so that it only asks for its settings to be saved.
void Gui::takeIniFile() {
    if (iniTaken)
        return;
    iniTaken = true;
    ImGuiIO& io = ImGui::GetIO();
    if (!io.IniFilename)
        return;
    iniFile = io.IniFilename;
    io.IniFilename = nullptr;
    // Its folder is opened once: every later save goes into that one folder.
    const FolderAndName place = splitFolderAndName(iniFile);
    auto folder = std::make_shared<const TrustedFolder>(place.folder);
    if (!folder->isTrusted() && !folder->isMissing()) {
        ofLogWarning("ofxImGui")
            << "couldn't use \"" << ofPrintableText(iniFile) << "\" (the folder \""
            << ofPrintableText(place.folder) << "\" is not used: " << ofPrintableText(folder->refusal())
            << "); the windows start where they are placed and their places are not saved";
        iniFile.clear();
        return;
    }
    iniFolder = std::move(folder);
    iniName = place.name;
    const ofFileContents file = iniFolder->read(iniName, maxIniFileBytes);
    if (file.read)
        ImGui::LoadIniSettingsFromMemory(file.buffer.getData(), file.buffer.size());
    else if (!file.missing)
        ofLogWarning("ofxImGui") << "couldn't read \"" << ofPrintableText(iniFile) << "\" ("
                                 << ofPrintableText(file.why) << "); the windows start where they are placed";
}

void Gui::saveIniFile() {
    size_t size = 0;
    const char* text = ImGui::SaveIniSettingsToMemory(&size);
    of::priv::writeFileOrLogError("ofxImGui", iniFile, *iniFolder, iniName, std::string(text, size));
    ImGui::GetIO().WantSaveIniSettings = false;
}

void Gui::exit() {
    if (!context)
        return;
    ImGui::SetCurrentContext(context);
    if (inFrame) {
        ImGui::EndFrame();
        inFrame = false;
    }
    // What ImGui would save as it shuts down.
    if (!iniFile.empty())
        saveIniFile();
    iniTaken = false;
    iniFile.clear();
    iniFolder.reset();
    iniName.clear();
    if (window) {
        ScopedContext current(window);
        input.reset();
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplGlfw_Shutdown();
        window = nullptr;
    }
    ImGui::DestroyContext(context);
    context = nullptr;
}

} // namespace ofxImGui
