/*
 * Keeps the current window in a file-local pointer and sends every global size, title, frame and
 * event call through it, falling back to one static windowless window whenever the pointer is
 * null. ofScopedCurrentWindow saves the pointer when built and puts it back when destroyed, so
 * nested scopes restore in reverse order.
 */
#include "ofAppBaseWindow.h"

namespace {

ofAppNoWindow& standIn() {
    static ofAppNoWindow window;
    return window;
}

// The main loop and all applications run on the main thread; the current window is its state.
ofAppBaseWindow* currentWindow = nullptr;

} // namespace

ofAppBaseWindow& ofGetCurrentWindow() { return currentWindow ? *currentWindow : standIn(); }

void ofSetCurrentWindow(ofAppBaseWindow* window) { currentWindow = window; }

ofScopedCurrentWindow::ofScopedCurrentWindow(ofAppBaseWindow* window) : previous(currentWindow) {
    currentWindow = window;
}

ofScopedCurrentWindow::~ofScopedCurrentWindow() { currentWindow = previous; }

ofCoreEvents& ofEvents() { return ofGetCurrentWindow().events(); }
int ofGetWidth() { return ofGetCurrentWindow().getWidth(); }
int ofGetHeight() { return ofGetCurrentWindow().getHeight(); }
uint64_t ofGetFrameNum() { return ofEvents().getFrameNum(); }
float ofGetFrameRate() { return ofEvents().getFrameRate(); }
float ofGetTargetFrameRate() { return ofEvents().getTargetFrameRate(); }
void ofSetFrameRate(int fps) { ofEvents().setTargetFrameRate(float(fps)); }
void ofSetVerticalSync(bool enabled) { ofGetCurrentWindow().setVerticalSync(enabled); }
void ofSetWindowShape(int width, int height) { ofGetCurrentWindow().setWindowShape(width, height); }
void ofSetWindowTitle(const std::string& title) { ofGetCurrentWindow().setWindowTitle(title); }
