#include <gtest/gtest.h>

#include <cstdlib>

#include "ParaSync.h"

namespace {

// Counts the change events of one parameter.
struct Counter {
    int calls = 0;
    void onInt(int&) { ++calls; }
    void onBool(bool&) { ++calls; }
};

// Three int parameters as the filter chain links them: an operator-facing one and two stage
// uniforms, each with a counter listening before the link (priority 100).
struct Linked3 : testing::Test {
    ofParameter<int> smooth{"Smooth", 2, 0, 20};
    ofParameter<int> blurX{"half_kernel", 2, 0, 20};
    ofParameter<int> blurY{"half_kernel", 2, 0, 20};
    Counter cs, cx, cy;

    void SetUp() override {
        smooth.addListener(&cs, &Counter::onInt, 100);
        blurX.addListener(&cx, &Counter::onInt, 100);
        blurY.addListener(&cy, &Counter::onInt, 100);
        ParaSync::link<int>({&smooth, &blurX, &blurY});
    }
};

} // namespace

// Whichever member is set, with whatever value (the one all hold already, or one far outside
// every member's bounds), every member ends with it unclamped; the member that was set fires
// once and each of the two others twice.
TEST_F(Linked3, SettingAnyMemberSetsAllAndTheOthersFireTwice) {
    struct Case {
        ofParameter<int> Linked3::*member;
        Counter Linked3::*counter;
        int value;
    } cases[] = {
        {&Linked3::smooth, &Linked3::cs, 8},
        {&Linked3::blurY, &Linked3::cy, 500},
        {&Linked3::blurX, &Linked3::cx, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((this->*c.member).getName() + " = " + std::to_string(c.value));
        cs = cx = cy = Counter{};
        (this->*c.member) = c.value;
        for (ofParameter<int>* p : {&smooth, &blurX, &blurY})
            EXPECT_EQ(p->get(), c.value);
        for (Counter* counter : {&cs, &cx, &cy})
            EXPECT_EQ(counter->calls, counter == &(this->*c.counter) ? 1 : 2);
    }
}

TEST_F(Linked3, EachMemberHoldsOneLinkListener) {
    // The counter and the link.
    EXPECT_EQ(smooth.getNumListeners(), 2u);
    EXPECT_EQ(blurX.getNumListeners(), 2u);
    EXPECT_EQ(blurY.getNumListeners(), 2u);
}

TEST(ParaSync, TwoMembersFireOnceEachWhicheverIsSet) {
    ofParameter<int> amplify("Amplify", 1, 0, 300);
    ofParameter<int> stage("highpassAmp", 1, 0, 300);
    Counter ca, cb;
    amplify.addListener(&ca, &Counter::onInt, 100);
    stage.addListener(&cb, &Counter::onInt, 100);
    ParaSync::link<int>({&amplify, &stage});

    amplify = 40;
    EXPECT_EQ(stage.get(), 40);
    EXPECT_EQ(ca.calls, 1);
    EXPECT_EQ(cb.calls, 1);
    stage = 7;
    EXPECT_EQ(amplify.get(), 7);
    EXPECT_EQ(ca.calls, 2);
    EXPECT_EQ(cb.calls, 2);
}

TEST(ParaSync, LinksBoolsAndDoesNotEqualiseOnCreation) {
    ofParameter<bool> a("Use Adaptive", true);
    ofParameter<bool> b("adaptive", false);
    size_t before = ParaSync::pool().size();
    ParaSync::link<bool>({&a, &b});
    EXPECT_EQ(ParaSync::pool().size(), before + 1);
    EXPECT_TRUE(a.get());
    EXPECT_FALSE(b.get()) << "a link does not make its members equal when it is made";
    b = true;
    a = false;
    EXPECT_FALSE(b.get());
}

TEST(ParaSync, LinkKeepsMembersAliveAfterTheirOwnersGo) {
    auto owner = std::make_unique<ofParameter<int>>("threshold", 10, 0, 255);
    ofParameter<int> other("Image Threshold", 10, 0, 255);
    ParaSync::link<int>({owner.get(), &other});
    owner.reset();
    other = 40; // the link still writes into the first member's record
    EXPECT_EQ(other.get(), 40);
    auto& link = *ParaSync::pool().back();
    ASSERT_EQ(link.parameters.size(), 2u);
    EXPECT_EQ(link.parameters[0]->cast<ofParameter<int>>().get(), 40);
}

TEST(ParaSync, DestroyedLinkRemovesOnlyItsOwnListeners) {
    ofParameter<int> a("a", 0);
    ofParameter<int> b("b", 0);
    Counter ca;
    a.addListener(&ca, &Counter::onInt, 200);
    {
        ParaSyncT<int> link({&a, &b});
        a = 3;
        EXPECT_EQ(b.get(), 3);
    }
    a = 5;
    EXPECT_EQ(b.get(), 3) << "a destroyed link no longer propagates";
    EXPECT_EQ(a.getNumListeners(), 1u) << "the other listener at the same priority stays";
    EXPECT_EQ(ca.calls, 2);
}

namespace {

ofParameter<int>* survivorA = nullptr;
ofParameter<int>* survivorB = nullptr;

// Runs after the pool is gone: it was registered before the pool was created.
void checkListenersGone() {
    bool clean = survivorA->getNumListeners() == 0 && survivorB->getNumListeners() == 0;
    std::_Exit(clean ? 0 : 1);
}

} // namespace

TEST(ParaSyncDeathTest, PoolReleasesEveryListenerAtExit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, whose pool does not exist yet
    EXPECT_EXIT(
        {
            survivorA = new ofParameter<int>("a", 0);
            survivorB = new ofParameter<int>("b", 0);
            std::atexit(checkListenersGone);
            ParaSync::link<int>({survivorA, survivorB});
            std::exit(3);
        },
        testing::ExitedWithCode(0), "");
}
