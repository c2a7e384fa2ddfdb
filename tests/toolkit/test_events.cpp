/*
 * Tests the toolkit's events: the order in which listeners are called, how a listener is
 * identified, stopping a notification, and changes to the listener list during delivery. Then the
 * core events: which keys count as held, what a key event carries, and the frame count. Each
 * Recorder adds a line naming itself to a shared vector, so the vector shows who was called and in
 * what order.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ofEvent.h"
#include "ofEvents.h"

namespace {

struct Recorder {
    std::vector<std::string>* calls;
    std::string name;
    void onInt(int& v) { calls->push_back(name + ":" + std::to_string(v)); }
    void onIntOther(int& v) { calls->push_back(name + "-other:" + std::to_string(v)); }
    // Returning true stops the notification, so listeners of a higher priority number are not
    // called.
    bool onIntStop(int&) {
        calls->push_back(name + ":stop");
        return true;
    }
    // Records only whether a sender came with the notification, to tell its two forms apart.
    void onSender(const void* sender, int&) { calls->push_back(name + (sender ? ":sender" : ":null")); }
    void onVoid() { calls->push_back(name + ":void"); }
};

} // namespace

TEST(Event, ListenersRunInAscendingPriorityThenInsertionOrder) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"}, c{&calls, "c"};
    ofEvent<int> event;
    event.add(&a, &Recorder::onInt, 200);
    event.add(&b, &Recorder::onInt, 100);
    event.add(&c, &Recorder::onInt, 200);
    int v = 1;
    ofNotifyEvent(event, v);
    // b has the lowest number (100), so it runs first; a and c share 200 and run in the order they
    // were added.
    EXPECT_EQ(calls, (std::vector<std::string>{"b:1", "a:1", "c:1"}));
}

TEST(Event, AddingAnIdenticalListenerReplacesIt) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    ofEvent<int> event;
    event.add(&a, &Recorder::onInt, 200);
    event.add(&b, &Recorder::onInt, 200);
    // A listener counts as the same when its object, method and priority all match. Adding it
    // again drops the first copy and appends it at the end.
    event.add(&a, &Recorder::onInt, 200); // moves a behind b, once
    int v = 2;
    event.notify(v);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "a:2"}));
    EXPECT_EQ(event.size(), 2u);
}

TEST(Event, IdentityIsObjectMethodAndPriority) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"};
    ofEvent<int> event;
    event.add(&a, &Recorder::onInt, 200);
    event.add(&a, &Recorder::onInt, 100);      // another priority: a second registration
    event.add(&a, &Recorder::onIntOther, 200); // another method: a third
    EXPECT_EQ(event.size(), 3u);
    event.remove(&a, &Recorder::onInt, 100);
    int v = 3;
    event.notify(v);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:3", "a-other:3"}));
    // Removal needs the same priority too; with 50 nothing matches, so the size stays at 2.
    event.remove(&a, &Recorder::onInt, 50); // not registered: nothing changes
    EXPECT_EQ(event.size(), 2u);
}

TEST(Event, ListenerReturningTrueStopsTheNotification) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"}, b{&calls, "b"};
    ofEvent<int> event;
    event.add(&a, &Recorder::onIntStop, 100);
    event.add(&b, &Recorder::onInt, 200);
    int v = 0;
    // notify returns true when a listener stopped the notification.
    EXPECT_TRUE(event.notify(v));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:stop"}));
}

TEST(Event, SenderAndVoidForms) {
    std::vector<std::string> calls;
    Recorder a{&calls, "a"};
    ofEvent<int> event;
    event.add(&a, &Recorder::onSender);
    int v = 0;
    int sender = 0;
    ofNotifyEvent(event, v, &sender);
    // Without a sender, onSender gets null and records ":null".
    event.notify(v);
    ofEvent<void> plain;
    ofAddListener(plain, &a, &Recorder::onVoid);
    ofNotifyEvent(plain);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:sender", "a:null", "a:void"}));
}

namespace {
struct SelfRemover {
    ofEvent<int>* event;
    std::vector<std::string>* calls;
    bool changed = false;
    void first(int&) {
        calls->push_back("first");
        // std::exchange returns the old flag and sets it, so only the first delivery changes the
        // list; later deliveries only record "first".
        if (std::exchange(changed, true))
            return;
        event->remove(this, &SelfRemover::second, 300);
        event->add(this, &SelfRemover::third, 400); // added during delivery: next time
    }
    void second(int&) { calls->push_back("second"); }
    void third(int&) { calls->push_back("third"); }
};
} // namespace

TEST(Event, ListenerListChangesDuringNotificationAreSafe) {
    std::vector<std::string> calls;
    ofEvent<int> event;
    SelfRemover r{&event, &calls};
    event.add(&r, &SelfRemover::first, 100);
    event.add(&r, &SelfRemover::second, 300);
    int v = 0;
    event.notify(v);
    // second was removed during the delivery and is not called in it; third, added during it,
    // waits until the next one.
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    event.notify(v);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
}

TEST(CoreEvents, ModifierVariantsAnswerForTheGenericKey) {
    ofCoreEvents events;
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_SHIFT));
    // Both shift keys are held; the generic shift key counts as held while either one is.
    events.notifyKeyPressed(OF_KEY_LEFT_SHIFT);
    events.notifyKeyPressed(OF_KEY_RIGHT_SHIFT);
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_SHIFT));
    events.notifyKeyReleased(OF_KEY_LEFT_SHIFT);
    EXPECT_TRUE(ofGetKeyPressed(OF_KEY_SHIFT)) << "the right shift key is still held";
    events.notifyKeyReleased(OF_KEY_RIGHT_SHIFT);
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_SHIFT));
    // With no key given, it asks whether any key is held.
    EXPECT_FALSE(ofGetKeyPressed());
}

TEST(CoreEvents, KeyEventCarriesKeyAndKeycode) {
    struct Listener {
        ofKeyEventArgs seen;
        void on(ofKeyEventArgs& a) { seen = a; }
    } listener;
    ofCoreEvents events;
    events.keyPressed.add(&listener, &Listener::on);
    events.notifyKeyPressed('s', 'S', 39, 's');
    EXPECT_EQ(listener.seen.key, 's');
    EXPECT_EQ(listener.seen.keycode, 'S');
    EXPECT_EQ(listener.seen.codepoint, unsigned('s'));
    // Key state is global, so the key is released here to keep 's' from staying held into later
    // tests.
    events.notifyKeyReleased('s', 'S');
}

TEST(CoreEvents, DrawCountsFrames) {
    ofCoreEvents events;
    EXPECT_EQ(events.getFrameNum(), 0u);
    // Only draws count frames: the update adds none and each draw adds one, so two draws give 2.
    events.notifyUpdate();
    events.notifyDraw();
    events.notifyDraw();
    EXPECT_EQ(events.getFrameNum(), 2u);
}

TEST(CoreEvents, RepeatedPressesOfAHeldKeyNeedOneRelease) {
    ofCoreEvents events;
    for (int i = 0; i < 3; ++i) // the windowing system repeats a held key
        events.notifyKeyPressed('a', 'A');
    events.notifyKeyPressed(OF_KEY_LEFT_CONTROL);
    events.notifyKeyPressed(OF_KEY_LEFT_CONTROL);
    // Presses are not counted: one release ends the three repeats.
    events.notifyKeyReleased('a', 'A');
    EXPECT_FALSE(ofGetKeyPressed('a'));
    events.notifyKeyReleased(OF_KEY_LEFT_CONTROL);
    EXPECT_FALSE(ofGetKeyPressed(OF_KEY_CONTROL));
    EXPECT_FALSE(ofGetKeyPressed());
}

TEST(CoreEvents, FunctionKeysHaveTheApplicationsCodes) {
    // The function keys are numbered in a row from 257, so F5 is 257+4 and F12 is 257+11.
    EXPECT_EQ(OF_KEY_F1, 257);
    EXPECT_EQ(OF_KEY_F5, 261);
    EXPECT_EQ(OF_KEY_F12, 268);
}
