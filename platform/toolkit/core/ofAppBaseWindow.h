#pragma once
// What the toolkit needs of a window, and which window is current.
//
// The functions below (ofEvents, ofGetWidth, ofGetFrameNum, ofSetFrameRate, ...) refer to the
// current window: the one whose application is being set up, updated, drawn or handed an
// event. The main loop makes each window current in turn. Without any window, a windowless
// stand-in is current, so code and tests that run without a display still find a frame
// counter, a frame rate and a size.

#include <memory>
#include <string>

#include "ofEvents.h"

class ofAppBaseWindow {
public:
    virtual ~ofAppBaseWindow() = default;

    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    virtual void setWindowShape(int width, int height) = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    virtual void setVerticalSync(bool enabled) = 0;
    virtual ofCoreEvents& events() = 0;
    // Asks the main loop to close the window after this iteration.
    virtual void setWindowShouldClose() = 0;
};

// A window that shows nothing: a size, a title and a set of events. Used when no real window
// exists, and by tests that drive an application frame by frame.
class ofAppNoWindow : public ofAppBaseWindow {
public:
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    void setWindowShape(int w, int h) override { width = w, height = h; }
    void setWindowTitle(const std::string& t) override { title = t; }
    void setVerticalSync(bool enabled) override { verticalSync = enabled; }
    ofCoreEvents& events() override { return coreEvents; }
    void setWindowShouldClose() override { shouldClose = true; }

    const std::string& getWindowTitle() const { return title; }
    bool getVerticalSync() const { return verticalSync; }
    bool getShouldClose() const { return shouldClose; }

private:
    int width = 1024;
    int height = 768;
    std::string title;
    bool verticalSync = true;
    bool shouldClose = false;
    ofCoreEvents coreEvents;
};

// The current window (never null: the windowless stand-in when no window is current).
ofAppBaseWindow& ofGetCurrentWindow();
// Makes a window current; nullptr returns to the stand-in. The window must outlive its turn.
void ofSetCurrentWindow(ofAppBaseWindow* window);

// Makes a window current for one scope and restores the previous one after it.
class ofScopedCurrentWindow {
public:
    explicit ofScopedCurrentWindow(ofAppBaseWindow* window);
    ~ofScopedCurrentWindow();
    ofScopedCurrentWindow(const ofScopedCurrentWindow&) = delete;
    ofScopedCurrentWindow& operator=(const ofScopedCurrentWindow&) = delete;

private:
    ofAppBaseWindow* previous;
};

ofCoreEvents& ofEvents();
int ofGetWidth();
int ofGetHeight();
uint64_t ofGetFrameNum();
float ofGetFrameRate();
float ofGetTargetFrameRate();
void ofSetFrameRate(int fps);
void ofSetVerticalSync(bool enabled);
void ofSetWindowShape(int width, int height);
void ofSetWindowTitle(const std::string& title);
