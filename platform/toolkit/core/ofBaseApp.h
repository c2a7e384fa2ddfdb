#pragma once
// The base of every application. The toolkit binds an application to a window and calls
// these operations from that window's events (at priority OF_EVENT_ORDER_APP, so listeners
// added at OF_EVENT_ORDER_AFTER_APP hear an event after the application).

#include "ofEvents.h"

class ofBaseApp {
public:
    virtual ~ofBaseApp();

    virtual void setup() {}
    virtual void update() {}
    virtual void draw() {}
    virtual void exit() {}

    virtual void windowResized(int, int) {}
    virtual void keyPressed(int) {}
    virtual void keyReleased(int) {}
    virtual void mouseMoved(int, int) {}
    virtual void mouseDragged(int, int, int) {}
    virtual void mousePressed(int, int, int) {}
    virtual void mouseReleased(int, int, int) {}
    virtual void mouseScrolled(int, int, float, float) {}

    // The full event forms; by default they pass on to the plain forms above.
    virtual void keyPressedEvent(ofKeyEventArgs& key) { keyPressed(key.key); }
    virtual void keyReleasedEvent(ofKeyEventArgs& key) { keyReleased(key.key); }

    // Connects the operations above to a window's events, or disconnects them.
    void listenTo(ofCoreEvents& events);
    void stopListening();

private:
    void onSetup(ofEventArgs&) { setup(); }
    void onUpdate(ofEventArgs&) { update(); }
    void onDraw(ofEventArgs&) { draw(); }
    void onExit(ofEventArgs&) { exit(); }
    void onResized(ofResizeEventArgs& a) { windowResized(a.width, a.height); }
    void onKeyPressed(ofKeyEventArgs& a) { keyPressedEvent(a); }
    void onKeyReleased(ofKeyEventArgs& a) { keyReleasedEvent(a); }
    void onMouseMoved(ofMouseEventArgs& a) { mouseMoved(int(a.x), int(a.y)); }
    void onMouseDragged(ofMouseEventArgs& a) { mouseDragged(int(a.x), int(a.y), a.button); }
    void onMousePressed(ofMouseEventArgs& a) { mousePressed(int(a.x), int(a.y), a.button); }
    void onMouseReleased(ofMouseEventArgs& a) { mouseReleased(int(a.x), int(a.y), a.button); }
    void onMouseScrolled(ofMouseEventArgs& a) { mouseScrolled(int(a.x), int(a.y), a.scrollX, a.scrollY); }

    ofCoreEvents* events = nullptr;
};
