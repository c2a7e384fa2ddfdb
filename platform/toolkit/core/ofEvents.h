#pragma once
// The events of one window (frames, keys, mouse, resizing) and the frame clock that goes
// with them: frame number, measured frame rate and the frame-rate limit the window's loop
// waits for. ofEvents() is the set of the current window (see ofAppBaseWindow.h).

#include <cstdint>

#include "ofConstants.h"
#include "ofEvent.h"

class ofEventArgs {};

class ofKeyEventArgs : public ofEventArgs {
public:
    enum Type { Pressed, Released };
    Type type = Pressed;
    int key = 0;            // the toolkit's key: a character code or an OF_KEY_ value
    int keycode = 0;        // the windowing system's code of the physical key ('A' for the A key)
    int scancode = 0;
    unsigned codepoint = 0; // the Unicode character typed, 0 for none
};

class ofMouseEventArgs : public ofEventArgs {
public:
    enum Type { Pressed, Moved, Released, Dragged, Scrolled, Entered, Exited };
    Type type = Moved;
    float x = 0;
    float y = 0;
    int button = 0;
    float scrollX = 0;
    float scrollY = 0;
};

class ofResizeEventArgs : public ofEventArgs {
public:
    int width = 0;
    int height = 0;
};

class ofCoreEvents {
public:
    ofEvent<ofEventArgs> setup;
    ofEvent<ofEventArgs> update;
    ofEvent<ofEventArgs> draw;
    ofEvent<ofEventArgs> exit;
    ofEvent<ofKeyEventArgs> keyPressed;
    ofEvent<ofKeyEventArgs> keyReleased;
    ofEvent<ofMouseEventArgs> mouseMoved;
    ofEvent<ofMouseEventArgs> mouseDragged;
    ofEvent<ofMouseEventArgs> mousePressed;
    ofEvent<ofMouseEventArgs> mouseReleased;
    ofEvent<ofMouseEventArgs> mouseScrolled;
    ofEvent<ofResizeEventArgs> windowResized;

    void notifySetup();
    void notifyUpdate();
    // Fires draw, then counts the frame and measures the frame rate.
    void notifyDraw();
    void notifyExit();
    void notifyKeyPressed(int key, int keycode = 0, int scancode = 0, unsigned codepoint = 0);
    void notifyKeyReleased(int key, int keycode = 0, int scancode = 0, unsigned codepoint = 0);
    void notifyMouseMoved(float x, float y);
    void notifyMouseDragged(float x, float y, int button);
    void notifyMousePressed(float x, float y, int button);
    void notifyMouseReleased(float x, float y, int button);
    void notifyMouseScrolled(float x, float y, float scrollX, float scrollY);
    void notifyWindowResized(int width, int height);

    // Frames drawn so far; 0 during the first update and draw.
    uint64_t getFrameNum() const { return frameNum; }
    // Frames per second over the recent frames, measured on the elapsed-time clock.
    float getFrameRate() const { return measuredFps; }
    // Windowless runs and tests state the rate instead of measuring it.
    void setMeasuredFrameRate(float fps) { measuredFps = fps; }
    // The limit the window's loop waits for; 0 means no limit.
    void setTargetFrameRate(float fps) { targetFps = fps; }
    float getTargetFrameRate() const { return targetFps; }

    bool getMousePressed(int button) const;
    float getMouseX() const { return mouseX; }
    float getMouseY() const { return mouseY; }

private:
    void measureFrame();

    uint64_t frameNum = 0;
    uint64_t lastFrameMicros = 0;
    bool measuring = false;
    float measuredFps = 60;
    float targetFps = 60;
    float mouseX = 0;
    float mouseY = 0;
    unsigned pressedButtons = 0;
};

// Whether a key is held, in any window; -1 asks for any key at all. The modifiers answer for
// their generic code as well as for their left and right variants.
bool ofGetKeyPressed(int key = -1);
bool ofGetMousePressed(int button = -1);
