/*
 * Connects an application's operations to one set of core events at a time, adding each handler at
 * OF_EVENT_ORDER_APP and removing it again with the same arguments. The pointer to those events is
 * the only state the two methods share, and the destructor disconnects, so no event reaches a
 * destroyed application.
 */
#include "ofBaseApp.h"

ofBaseApp::~ofBaseApp() { stopListening(); }

void ofBaseApp::listenTo(ofCoreEvents& e) {
    // Dropping any earlier registration first leaves the application bound only to the latest set,
    // even when listenTo is called twice or with another window's events.
    stopListening();
    events = &e;
    const int order = OF_EVENT_ORDER_APP;
    e.setup.add(this, &ofBaseApp::onSetup, order);
    e.update.add(this, &ofBaseApp::onUpdate, order);
    e.draw.add(this, &ofBaseApp::onDraw, order);
    e.exit.add(this, &ofBaseApp::onExit, order);
    e.windowResized.add(this, &ofBaseApp::onResized, order);
    e.keyPressed.add(this, &ofBaseApp::onKeyPressed, order);
    e.keyReleased.add(this, &ofBaseApp::onKeyReleased, order);
    e.mouseMoved.add(this, &ofBaseApp::onMouseMoved, order);
    e.mouseDragged.add(this, &ofBaseApp::onMouseDragged, order);
    e.mousePressed.add(this, &ofBaseApp::onMousePressed, order);
    e.mouseReleased.add(this, &ofBaseApp::onMouseReleased, order);
    e.mouseScrolled.add(this, &ofBaseApp::onMouseScrolled, order);
}

void ofBaseApp::stopListening() {
    // Without a bound set this does nothing, so the destructor may call it unconditionally.
    if (!events)
        return;
    ofCoreEvents& e = *events;
    const int order = OF_EVENT_ORDER_APP;
    e.setup.remove(this, &ofBaseApp::onSetup, order);
    e.update.remove(this, &ofBaseApp::onUpdate, order);
    e.draw.remove(this, &ofBaseApp::onDraw, order);
    e.exit.remove(this, &ofBaseApp::onExit, order);
    e.windowResized.remove(this, &ofBaseApp::onResized, order);
    e.keyPressed.remove(this, &ofBaseApp::onKeyPressed, order);
    e.keyReleased.remove(this, &ofBaseApp::onKeyReleased, order);
    e.mouseMoved.remove(this, &ofBaseApp::onMouseMoved, order);
    e.mouseDragged.remove(this, &ofBaseApp::onMouseDragged, order);
    e.mousePressed.remove(this, &ofBaseApp::onMousePressed, order);
    e.mouseReleased.remove(this, &ofBaseApp::onMouseReleased, order);
    e.mouseScrolled.remove(this, &ofBaseApp::onMouseScrolled, order);
    // Clearing the pointer makes a second call return at once.
    events = nullptr;
}
