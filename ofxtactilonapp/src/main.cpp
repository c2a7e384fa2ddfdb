// tactilon: the program's entry point. It takes no arguments.
//
// Opens the tracking application's window (1024 x 768, OpenGL 4.3, four samples), creates the
// tracking application while the window's context is current (its filter chain loads its
// shader programs then), binds it to the window, which runs its set-up, and runs the main loop
// until the window is closed (its close button, Ctrl-C or SIGTERM); then returns 0.
//
// The data folder (settings.xml, the test video it names) is "data/" beside the executable,
// or the folder named by the environment variable TACTILON_DATA. ImGui keeps "imgui.ini" in
// the working folder. Without a display the window cannot open: the program says so and
// returns 1.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofUtils.h"
#include "ofxCorvixApp.h"

namespace {

// The tracking application's window. Its title stays empty: the application shows its frame
// rate there while it runs.
ofGLFWWindowSettings trackingWindowSettings() {
    ofGLFWWindowSettings settings;
    settings.title = "";
    settings.windowMode = OF_WINDOW;
    settings.setSize(1024, 768);
    settings.setGLVersion(4, 3);
    settings.numSamples = 4;
    settings.doubleBuffering = true;
    settings.redBits = settings.greenBits = settings.blueBits = settings.alphaBits = 8;
    settings.depthBits = 24;
    settings.stencilBits = 0;
    settings.stereo = false;
    settings.visible = true;
    settings.iconified = false;
    settings.decorated = true;
    settings.resizable = true;
    settings.monitor = 0;
    settings.multiMonitorFullScreen = false;
    return settings;
}

void useDataFolderFromEnvironment() {
    const char* folder = std::getenv("TACTILON_DATA");
    if (folder && *folder)
        ofSetDataPathRoot(folder);
}

} // namespace

int main() {
    // The clock counts from here: the forced background capture is timed from start-up.
    ofResetElapsedTimeCounter();
    // Progress and missing-input lines appear as they happen, also in a pipe or a log file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    useDataFolderFromEnvironment();

    std::shared_ptr<ofAppBaseWindow> window = ofCreateWindow(trackingWindowSettings());
    if (!window) {
        std::fprintf(stderr, "tactilon: cannot open the window (no display, or no OpenGL 4.3)\n");
        return 1;
    }
    auto app = std::make_shared<ofxCorvixApp>();
    ofRunApp(window, app);
    ofRunMainLoop();

    app.reset();
    window.reset();
    return 0;
}
