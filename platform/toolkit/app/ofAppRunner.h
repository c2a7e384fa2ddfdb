#pragma once
// Windows, applications and the main loop.
//
//   auto window = ofCreateWindow(settings);        // context made and current
//   ofRunApp(window, std::make_shared<MyApp>());   // set-up runs now, with the window current
//   return ofRunMainLoop();                        // until the last window has closed
//
// The loop, once per iteration: for each open window in creation order, make it current
// (toolkit and GL), update, draw, swap and wait for that window's frame-rate limit; then poll
// the events. A window whose close was asked for (its close button, setWindowShouldClose,
// ofExit, SIGINT or SIGTERM) is closed at the start or the end of an iteration: its
// application's exit runs with the window current, the application stops listening, the
// context's per-context objects are released and the window is destroyed. The other windows
// keep running; the loop ends when none is left. The windows' objects and the applications
// stay alive as long as their callers hold them.
//
// ofRunApp also takes a window that is not a GLFW one (ofAppNoWindow): the set-up runs with it
// current, but the loop does not drive it.
//
// Failures: ofCreateWindow returns null and logs under "ofAppRunner" (or "ofAppGLFWWindow")
// when no window can be opened (no display, no OpenGL 4.3); ofRunApp without a window or an
// application only logs.

#include <memory>
#include <vector>

#include "ofAppBaseWindow.h"
#include "ofAppGLFWWindow.h"
#include "ofBaseApp.h"
#include "ofWindowSettings.h"

std::shared_ptr<ofAppBaseWindow> ofCreateWindow(const ofGLFWWindowSettings& settings);
// Binds the application to the window's events (at OF_EVENT_ORDER_APP) and runs its set-up.
void ofRunApp(std::shared_ptr<ofAppBaseWindow> window, std::shared_ptr<ofBaseApp> app);
// Runs until no window is left; returns the status given to ofExit (0 by default).
int ofRunMainLoop();
// One iteration of the loop; false once no window is left. For tests that drive frames.
bool ofMainLoopStep();
// Asks every window to close.
void ofExit(int status = 0);
// The windows the loop runs, in creation order.
std::vector<std::shared_ptr<ofAppGLFWWindow>> ofGetWindows();
