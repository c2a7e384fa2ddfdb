// tactilon: the program's entry point. It takes no arguments.
//
// Opens the front end's window (1024 x 848, OpenGL 4.3, four samples) and then the tracking
// application's (1024 x 768), which shares the first one's context, so that a texture made in
// either can be sampled in the other: the front end's output image reaches the tracking
// application that way, and the tracking application's background reaches the front end's
// output pass. Then it creates the tracking application (its filter chain loads its shader
// programs at once, so both windows must exist first) and the front end, which holds the
// tracking application. Binding each to its window runs its set-up at once, the front end's
// first, so all of the front end's set-up lines come before the tracking application's.
// The main loop then runs both windows until the last one is closed (close buttons, Ctrl-C
// or SIGTERM close both, each application's exit running first); closing one window leaves
// the other running. Returns 0.
//
// The data folder (settings.xml, kinect2.xml, corners.xml, w2c.txt, the test video) is
// "data/" beside the executable, or the folder named by the environment variable
// TACTILON_DATA; it is made when it is missing and used only when no one else can write into
// it (DataFolder.h). ImGui keeps "imgui.ini" in the working folder. Without a display the
// windows cannot open: the program says so and returns 1. A write beyond the file-size limit
// fails like any other failed write: the program does not end on it.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "WindowSettings.h"
#include "ofAppRunner.h"
#include "ofFileUtils.h"
#include "ofUtils.h"
#include "ofxCorvixApp.h"
#include "ofxTactilonApp.h"

namespace {

void useDataFolder() {
    const char* folder = std::getenv("TACTILON_DATA");
    prepareDataFolder(folder && *folder ? folder : ofGetDataPathRoot());
}

int cannotOpenWindows() {
    std::fprintf(stderr, "tactilon: cannot open the window (no display, or no OpenGL 4.3)\n");
    return 1;
}

} // namespace

int main() {
    // The clock counts from here: the forced background capture is timed from start-up.
    ofResetElapsedTimeCounter();
    // Progress and missing-input lines appear as they happen, also in a pipe or a log file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG instead of ending the
    // program, so a save that cannot be written is reported and leaves the old file whole.
    std::signal(SIGXFSZ, SIG_IGN);
    // A reader of a pipe the program writes to (its output, the ground-truth FIFO) that goes
    // away makes that write fail instead of ending the program.
    std::signal(SIGPIPE, SIG_IGN);
    useDataFolder();

    std::shared_ptr<ofAppBaseWindow> frontEndWindow = ofCreateWindow(frontEndWindowSettings());
    if (!frontEndWindow)
        return cannotOpenWindows();
    std::shared_ptr<ofAppBaseWindow> trackingWindow = ofCreateWindow(trackingWindowSettings(frontEndWindow));
    if (!trackingWindow)
        return cannotOpenWindows();

    auto trackingApp = std::make_shared<ofxCorvixApp>();
    auto frontEnd = std::make_shared<ofxTactilonApp>(trackingApp);
    ofRunApp(frontEndWindow, frontEnd);
    ofRunApp(trackingWindow, trackingApp);
    ofRunMainLoop();

    // The front end holds the tracking application: it goes first.
    frontEnd.reset();
    trackingApp.reset();
    trackingWindow.reset();
    frontEndWindow.reset();
    return 0;
}
