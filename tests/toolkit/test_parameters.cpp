/*
 * Tests ofParameter and ofParameterGroup. A set always stores its value and fires listeners, even
 * when the value is unchanged and even when it lies outside the bounds. A set made while the
 * parameter is delivering its own change stores the value without firing again. References and
 * copies share one record of value, name and listeners. Groups keep their members in order, keep
 * them alive, and pass each member's change up to enclosing groups.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ofColor.h"
#include "ofParameter.h"
#include "ofRectangle.h"
#include "ofVec2f.h"

namespace {

// Records each delivered value in order, so a test can check both how often and with what it was
// called.
struct Counter {
    int calls = 0;
    std::vector<int> values;
    void onInt(int& v) {
        ++calls;
        values.push_back(v);
    }
};

// Writes back into the parameter it listens to, as a correcting listener does.
struct Corrector {
    // Not owned; it must point to the parameter this listener is added to.
    ofParameter<int>* target;
    int calls = 0;
    void onInt(int& v) {
        ++calls;
        // Only values above 10 are rewritten, so a delivered 10 is left as it is.
        if (v > 10)
            target->set(10);
    }
};

struct GroupCounter {
    std::vector<std::string> names;
    void onChange(ofAbstractParameter& p) { names.push_back(p.getName()); }
};

} // namespace

TEST(Parameter, SetStoresAndFiresEveryTimeWithoutClamping) {
    ofParameter<int> p("Amplify", 300, 0, 300);
    Counter c;
    p.addListener(&c, &Counter::onInt, 200);
    // Listener priority is 200 here.
    p = 300; // same value: still fires
    // 500 lies above the maximum of 300 and is stored unchanged.
    p.set(500);
    EXPECT_EQ(p.get(), 500) << "bounds are carried, not applied";
    EXPECT_EQ(c.values, (std::vector<int>{300, 500}));
    EXPECT_EQ(p.getMin(), 0);
    EXPECT_EQ(p.getMax(), 300);
}

TEST(Parameter, SetInsideOwnNotificationStoresButDoesNotFire) {
    ofParameter<int> p("value", 0);
    Corrector corrector{&p};
    p.addListener(&corrector, &Corrector::onInt, 200);
    // Trace: 42 is delivered, the corrector sets 10 during delivery, which is stored without a
    // second call, so the value is 10 and calls is 1.
    p = 42;
    EXPECT_EQ(p.get(), 10);
    EXPECT_EQ(corrector.calls, 1);
    // 5 is not above 10, so nothing is rewritten and only one more call is made.
    p = 5;
    EXPECT_EQ(corrector.calls, 2);
}

TEST(Parameter, ReferencesAndCopiesShareTheValueRecord) {
    ofParameter<float> p("speed", 1.f, 1.f, 2000.f);
    auto ref = p.newReference();
    ofParameter<float> copy = p;
    Counter unused;
    (void)unused;
    // One set through the reference shows through both p and the plain copy, so all three share
    // the same value record.
    ref->cast<ofParameter<float>>().set(7.5f);
    EXPECT_FLOAT_EQ(p.get(), 7.5f);
    EXPECT_FLOAT_EQ(copy.get(), 7.5f);
    EXPECT_TRUE(ref->isReferenceTo(p));
    // Equal name and value do not make a reference: isReferenceTo compares records, not contents.
    ofParameter<float> other("speed", 7.5f);
    EXPECT_FALSE(other.isReferenceTo(p));
    // The name lives in the shared record, so renaming the copy renames p.
    copy.setName("renamed");
    EXPECT_EQ(p.getName(), "renamed");
}

TEST(Parameter, ListenerOnAReferenceHearsTheOriginal) {
    ofParameter<int> p("n", 0);
    auto ref = p.newReference();
    Counter c;
    ref->cast<ofParameter<int>>().addListener(&c, &Counter::onInt);
    p = 4;
    EXPECT_EQ(c.values, (std::vector<int>{4}));
    // Removing through the reference takes the listener off the shared record, so the later p = 5
    // is not heard.
    ref->cast<ofParameter<int>>().removeListener(&c, &Counter::onInt);
    p = 5;
    EXPECT_EQ(c.calls, 1);
}

TEST(Parameter, TypeNamesTellConcreteClassesApart) {
    ofParameter<int> i;
    ofParameter<float> f;
    ofParameter<bool> b;
    ofParameterGroup g;
    ofAbstractParameter& ai = i;
    // type() gives the typeid name of the concrete class, even when called through the base
    // reference.
    EXPECT_EQ(ai.type(), typeid(ofParameter<int>).name());
    EXPECT_NE(i.type(), f.type());
    EXPECT_NE(f.type(), b.type());
    EXPECT_EQ(static_cast<ofAbstractParameter&>(g).type(), typeid(ofParameterGroup).name());
}

TEST(Parameter, TextForms) {
    struct Case {
        std::shared_ptr<ofAbstractParameter> p;
        std::string text;
    };
    // Floats print with six significant digits (0.123456789 gives 0.123457) and small ones in
    // exponent form (0.00001 gives 1e-05). Compound types join their parts with ", ".
    const std::vector<Case> cases = {
        {std::make_shared<ofParameter<bool>>("b", true), "1"},
        {std::make_shared<ofParameter<bool>>("b", false), "0"},
        {std::make_shared<ofParameter<int>>("i", -42), "-42"},
        {std::make_shared<ofParameter<float>>("f", 0.05f), "0.05"},
        {std::make_shared<ofParameter<float>>("f", 0.123456789f), "0.123457"},
        {std::make_shared<ofParameter<float>>("f", 0.00001f), "1e-05"},
        {std::make_shared<ofParameter<ofVec2f>>("v", ofVec2f(1.5f, -2)), "1.5, -2"},
        {std::make_shared<ofParameter<ofRectangle>>("r", ofRectangle(0, 0, 1, 1)), "0, 0, 1, 1"},
        {std::make_shared<ofParameter<ofColor>>("c", ofColor(255, 128, 0, 255)), "255, 128, 0, 255"},
        {std::make_shared<ofParameter<std::string>>("s", "127.0.0.1"), "127.0.0.1"},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.p->toString(), c.text) << c.p->getName();
}

TEST(Parameter, FromStringFollowsStreamRules) {
    ofParameter<int> i("i", 5);
    // Integer extraction stops at '.', so "12.7" gives 12.
    i.fromString("12.7");
    EXPECT_EQ(i.get(), 12);
    // Failed extraction yields 0 rather than keeping the earlier 5.
    i.fromString("abc");
    EXPECT_EQ(i.get(), 0);
    ofParameter<ofVec2f> v("v", ofVec2f());
    v.fromString("3, 4");
    EXPECT_EQ(v.get(), ofVec2f(3, 4));
    ofParameter<bool> b("b", false);
    b.fromString("1");
    EXPECT_TRUE(b.get());
}

TEST(Parameter, NonSerializableTypesLogAndGiveEmptyText) {
    // Has no stream operators, so the parameter cannot be turned into or read from text.
    struct Opaque {
        int x = 0;
    };
    test::LogCapture log;
    ofParameter<Opaque> p("opaque", Opaque{});
    EXPECT_FALSE(p.isSerializable());
    EXPECT_EQ(p.toString(), "");
    // Both toString and fromString log an error, and toString returns an empty string.
    p.fromString("1");
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofParameter", "Trying to serialize non-serializable parameter"));
    EXPECT_TRUE(log.contains(OF_LOG_ERROR, "ofParameter", "Trying to de-serialize non-serializable parameter"));
}

TEST(ParameterGroup, HoldsReferencesInOrderAndIsToldOfChanges) {
    ofParameter<int> minSize("Min Size", 5, 0, 300);
    ofParameter<bool> hole("Hole", false);
    ofParameterGroup inner("Contour Finder", minSize, hole);
    ofParameterGroup outer("Settings");
    // outer holds inner as a nested group, so inner's changes also reach outer.
    outer.add(inner);
    GroupCounter innerSeen, outerSeen;
    inner.parameterChangedE().add(&innerSeen, &GroupCounter::onChange);
    outer.parameterChangedE().add(&outerSeen, &GroupCounter::onChange);

    ASSERT_EQ(inner.size(), 2u);
    EXPECT_EQ(inner.get(0).getName(), "Min Size");
    EXPECT_EQ(inner.get<bool>("Hole").getName(), "Hole");
    EXPECT_TRUE(inner.get(0).isReferenceTo(minSize));
    EXPECT_EQ(outer.getGroup("Contour Finder").size(), 2u);

    minSize = 7;
    hole = true;
    // Both groups report the changed members by name, in the order they were changed.
    EXPECT_EQ(innerSeen.names, (std::vector<std::string>{"Min Size", "Hole"}));
    EXPECT_EQ(outerSeen.names, (std::vector<std::string>{"Min Size", "Hole"}));
}

TEST(ParameterGroup, KeepsMembersAliveAfterTheirDeclarationsAreGone) {
    ofParameterGroup group("Enable");
    {
        ofParameter<bool> flag("Enable TUIO 2D Blob", true);
        // The group keeps the shared record after flag goes out of scope.
        group.add(flag);
    }
    EXPECT_TRUE(group.get<bool>("Enable TUIO 2D Blob").get());
    // An unknown name throws std::out_of_range.
    EXPECT_THROW(group.get("missing"), std::out_of_range);
}

TEST(ParameterGroup, ParameterSetInsideItsGroupListenerStillFiresOnce) {
    ofParameter<int> p("n", 0);
    ofParameterGroup g("g", p);
    Counter c;
    p.addListener(&c, &Counter::onInt);
    struct Rewriter {
        ofParameter<int>* p;
        int calls = 0;
        void on(ofAbstractParameter&) {
            if (++calls == 1)
                p->set(99); // the member is still delivering: stored, not fired
        }
    } rewriter{&p};
    g.parameterChangedE().add(&rewriter, &Rewriter::on);
    // p = 1 reaches c once. The group listener then sets 99 while p is still delivering, which
    // stores 99 without firing either listener again.
    p = 1;
    EXPECT_EQ(p.get(), 99);
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(rewriter.calls, 1);
}
