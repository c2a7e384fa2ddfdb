/*
 * Turns a window's frame and input callbacks into notifications of its ofCoreEvents and keeps the
 * state that listeners query between them. Held keys live in one process-wide multiset under a
 * mutex, shared by all ofCoreEvents. Mouse buttons are tracked both per ofCoreEvents and in one
 * process-wide mask. Each key and button notify method updates that state before notifying, so a
 * listener that calls ofGetKeyPressed or getMousePressed already sees the event it handles.
 */
#include "ofEvents.h"

#include <mutex>
#include <set>

#include "ofUtils.h"

namespace {

struct PressedKeys {
    std::mutex mutex;
    // A multiset, so a generic modifier is counted once per held variant: with left and right
    // shift down it is held twice, and releasing one still leaves it held.
    std::multiset<int> keys;
};

PressedKeys& pressedKeys() {
    static PressedKeys p;
    return p;
}

// The generic code of a left or right modifier variant, or 0.
int genericModifier(int key) {
    // Variants are taken to sit at the generic code plus 1 and plus 2.
    for (int generic : {OF_KEY_CONTROL, OF_KEY_ALT, OF_KEY_SHIFT, OF_KEY_SUPER})
        if (key == generic + 1 || key == generic + 2)
            return generic;
    return 0;
}

void press(int key) {
    std::lock_guard lock(pressedKeys().mutex);
    // A held key repeats its press; only the first one counts, or one release would leave
    // the key reported as held for ever.
    if (pressedKeys().keys.count(key))
        return;
    pressedKeys().keys.insert(key);
    if (int generic = genericModifier(key))
        pressedKeys().keys.insert(generic);
}

void release(int key) {
    std::lock_guard lock(pressedKeys().mutex);
    auto& keys = pressedKeys().keys;
    if (auto it = keys.find(key); it != keys.end())
        keys.erase(it);
    if (int generic = genericModifier(key))
        if (auto it = keys.find(generic); it != keys.end())
            keys.erase(it);
}

ofKeyEventArgs keyArgs(ofKeyEventArgs::Type type, int key, int keycode, int scancode, unsigned codepoint) {
    ofKeyEventArgs args;
    args.type = type;
    args.key = key;
    args.keycode = keycode;
    args.scancode = scancode;
    args.codepoint = codepoint;
    return args;
}

ofMouseEventArgs mouseArgs(ofMouseEventArgs::Type type, float x, float y, int button) {
    ofMouseEventArgs args;
    args.type = type;
    args.x = x;
    args.y = y;
    args.button = button;
    return args;
}

// Process-wide counterpart of pressedButtons, one bit per button, set and cleared by the mouse
// events of any ofCoreEvents.
unsigned anyWindowButtons = 0;

} // namespace

void ofCoreEvents::notifySetup() {
    ofEventArgs args;
    setup.notify(args);
}

void ofCoreEvents::notifyUpdate() {
    ofEventArgs args;
    update.notify(args);
}

void ofCoreEvents::notifyDraw() {
    ofEventArgs args;
    draw.notify(args);
    // Counted after the draw listeners run, so during a draw they see only the frames finished
    // before it.
    ++frameNum;
    measureFrame();
}

void ofCoreEvents::notifyExit() {
    ofEventArgs args;
    exit.notify(args);
}

void ofCoreEvents::measureFrame() {
    uint64_t now = ofGetElapsedTimeMicros();
    // The first frame only records its time, and an unchanged clock reading is skipped, which
    // avoids a division by zero.
    if (measuring && now > lastFrameMicros) {
        // Smooth over roughly the last ten frames, so one slow frame does not swing the rate.
        float instant = float(1e6 / double(now - lastFrameMicros));
        // Example: at 60 fps, a frame of 20000 us gives an instant rate of 50 and a new rate of 54
        // + 5 = 59.
        measuredFps = measuredFps * 0.9f + instant * 0.1f;
    }
    measuring = true;
    lastFrameMicros = now;
}

void ofCoreEvents::notifyKeyPressed(int key, int keycode, int scancode, unsigned codepoint) {
    // Recorded before the listeners run, so they see the key held; notifyKeyReleased clears it
    // first in the same way.
    press(key);
    auto args = keyArgs(ofKeyEventArgs::Pressed, key, keycode, scancode, codepoint);
    keyPressed.notify(args);
}

void ofCoreEvents::notifyKeyReleased(int key, int keycode, int scancode, unsigned codepoint) {
    release(key);
    auto args = keyArgs(ofKeyEventArgs::Released, key, keycode, scancode, codepoint);
    keyReleased.notify(args);
}

void ofCoreEvents::notifyMouseMoved(float x, float y) {
    mouseX = x, mouseY = y;
    auto args = mouseArgs(ofMouseEventArgs::Moved, x, y, 0);
    mouseMoved.notify(args);
}

void ofCoreEvents::notifyMouseDragged(float x, float y, int button) {
    mouseX = x, mouseY = y;
    auto args = mouseArgs(ofMouseEventArgs::Dragged, x, y, button);
    mouseDragged.notify(args);
}

void ofCoreEvents::notifyMousePressed(float x, float y, int button) {
    mouseX = x, mouseY = y;
    pressedButtons |= 1u << button;
    anyWindowButtons |= 1u << button;
    auto args = mouseArgs(ofMouseEventArgs::Pressed, x, y, button);
    mousePressed.notify(args);
}

void ofCoreEvents::notifyMouseReleased(float x, float y, int button) {
    mouseX = x, mouseY = y;
    pressedButtons &= ~(1u << button);
    anyWindowButtons &= ~(1u << button);
    auto args = mouseArgs(ofMouseEventArgs::Released, x, y, button);
    mouseReleased.notify(args);
}

void ofCoreEvents::notifyMouseScrolled(float x, float y, float scrollX, float scrollY) {
    // Scrolling leaves the stored mouse position unchanged.
    auto args = mouseArgs(ofMouseEventArgs::Scrolled, x, y, 0);
    args.scrollX = scrollX;
    args.scrollY = scrollY;
    mouseScrolled.notify(args);
}

void ofCoreEvents::notifyWindowResized(int width, int height) {
    ofResizeEventArgs args;
    args.width = width;
    args.height = height;
    windowResized.notify(args);
}

bool ofCoreEvents::getMousePressed(int button) const {
    // A negative button asks whether any button is held; otherwise the answer is bit `button` of
    // the mask.
    return button < 0 ? pressedButtons != 0 : (pressedButtons >> button) & 1u;
}

bool ofGetKeyPressed(int key) {
    std::lock_guard lock(pressedKeys().mutex);
    // Any negative key asks whether any key at all is held.
    return key < 0 ? !pressedKeys().keys.empty() : pressedKeys().keys.count(key) > 0;
}

bool ofGetMousePressed(int button) {
    return button < 0 ? anyWindowButtons != 0 : (anyWindowButtons >> button) & 1u;
}
