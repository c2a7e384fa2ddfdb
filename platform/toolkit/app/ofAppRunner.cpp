#include "ofAppRunner.h"

#include <csignal>
#include <vector>

#include "ofGLProgrammableRenderer.h"
#include "ofLog.h"

namespace {

struct Entry {
    std::shared_ptr<ofAppGLFWWindow> window;
    std::shared_ptr<ofBaseApp> app;
};

struct Loop {
    std::vector<Entry> entries;
    int status = 0;
    bool glfwReady = false;
    bool handlersInstalled = false;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
};

Loop& loop() {
    static auto* l = new Loop;
    return *l;
}

volatile std::sig_atomic_t closeRequested = 0;

void onSignal(int) {
    closeRequested = 1;
}

// SIGINT and SIGTERM close the windows through the loop, so every application's exit runs.
// A second signal, while that is under way, ends the program the usual way.
void installSignalHandlers() {
    Loop& l = loop();
    if (l.handlersInstalled)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, &l.previousInt);
    sigaction(SIGTERM, &action, &l.previousTerm);
    l.handlersInstalled = true;
}

void restoreSignalHandlers() {
    Loop& l = loop();
    if (!l.handlersInstalled)
        return;
    sigaction(SIGINT, &l.previousInt, nullptr);
    sigaction(SIGTERM, &l.previousTerm, nullptr);
    l.handlersInstalled = false;
    closeRequested = 0;
}

void onGLFWError(int code, const char* description) {
    // Asking for the current context once GLFW is shut down (objects released at process exit)
    // is expected and answered with "none".
    if (code == GLFW_NOT_INITIALIZED)
        return;
    // The description may quote the environment (the X display's name): shown, never printed
    // as it is.
    ofLogError("ofAppGLFWWindow") << "GLFW error 0x" << std::hex << code << ": "
                                  << ofPrintableText(description ? description : "");
}

bool initGLFW() {
    Loop& l = loop();
    if (l.glfwReady)
        return true;
    glfwSetErrorCallback(onGLFWError);
    l.glfwReady = glfwInit() == GLFW_TRUE;
    return l.glfwReady;
}

void close(const Entry& e) {
    e.window->makeCurrent();
    e.window->events().notifyExit();
    if (e.app)
        e.app->stopListening();
    e.window->destroy();
}

// Closes the windows whose close was asked for; the others keep running.
void closeRequestedWindows() {
    auto& entries = loop().entries;
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].window->getWindowShouldClose()) {
            Entry e = entries[i];
            entries.erase(entries.begin() + long(i));
            close(e);
        } else {
            ++i;
        }
    }
    if (entries.empty())
        restoreSignalHandlers();
}

} // namespace

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings) {
    if (!initGLFW()) {
        ofLogError("ofAppRunner") << "ofCreateWindow(): cannot open windows (is there a display?)";
        return nullptr;
    }
    auto window = std::make_shared<ofAppGLFWWindow>();
    if (!window->setup(settings))
        return nullptr;
    loop().entries.push_back({window, nullptr});
    installSignalHandlers();
    window->makeCurrent();
    return window;
}

void ofRunApp(std::shared_ptr<ofAppBaseWindow> window, std::shared_ptr<ofBaseApp> app) {
    if (!window || !app) {
        ofLogError("ofAppRunner") << "ofRunApp(): no " << (window ? "application" : "window");
        return;
    }
    app->listenTo(window->events());
    auto* glfw = dynamic_cast<ofAppGLFWWindow*>(window.get());
    for (Entry& e : loop().entries)
        if (e.window.get() == glfw)
            e.app = app;
    if (glfw && !glfw->isClosed()) {
        glfw->makeCurrent();
        // Set-up may draw into frame buffers: give it the window's fresh drawing state.
        ofGetGLRenderer().startRender(glfw->getWidth(), glfw->getHeight());
        window->events().notifySetup();
        ofGetGLRenderer().finishRender();
    } else {
        ofScopedCurrentWindow current(window.get());
        window->events().notifySetup();
    }
}

bool ofMainLoopStep() {
    if (closeRequested) {
        closeRequested = 0;
        ofLogNotice("ofAppRunner") << "closing every window on a signal";
        ofExit();
    }
    closeRequestedWindows();
    // Copied: a window may be closed or created from inside a frame.
    std::vector<Entry> entries = loop().entries;
    for (const Entry& e : entries)
        if (!e.window->getWindowShouldClose())
            e.window->frame();
    if (!loop().entries.empty())
        glfwPollEvents();
    closeRequestedWindows();
    return !loop().entries.empty();
}

int ofRunMainLoop() {
    while (ofMainLoopStep()) {
    }
    return loop().status;
}

void ofExit(int status) {
    loop().status = status;
    for (const Entry& e : loop().entries)
        e.window->setWindowShouldClose();
}

std::vector<std::shared_ptr<ofAppGLFWWindow>> ofGetWindows() {
    std::vector<std::shared_ptr<ofAppGLFWWindow>> windows;
    for (const Entry& e : loop().entries)
        windows.push_back(e.window);
    return windows;
}
