// What a test that relies on the whole of /dev/shm holds (ShmToItself.h): ctest's word on how
// it was registered, never a file or a lock that another run or user could leave behind or
// keep.

#include <future>
#include <poll.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "RunAs.h"
#include "ShmToItself.h"

namespace {

// Longer than taking it can ever take; a child still waiting then is ended by the alarm.
constexpr unsigned kBoundSeconds = 60;

std::string describe(const test::ShmToItself& shm) {
    return shm.held() ? "held" : "not held: " + shm.why();
}

// In a child: whether the test's own registration would hold it, as "held" or why not.
std::string take() {
    alarm(kBoundSeconds);
    return describe(test::ShmToItself("alone"));
}

} // namespace

TEST(ShmToItself, OnlyATestThatCtestRunsBesideTheOthersIsNotHeld) {
    struct Case {
        const char* registration;
        bool held;
    };
    for (const Case& c : {Case{nullptr, true}, Case{"alone", true}, Case{"beside", false}}) {
        SCOPED_TRACE(c.registration ? c.registration : "outside ctest");
        test::ShmToItself shm(c.registration);
        EXPECT_EQ(shm.held(), c.held);
        if (!c.held) {
            EXPECT_NE(shm.why().find("ALONE_ON_SHM"), std::string::npos) << shm.why();
        }
    }
}

TEST(ShmToItself, UsersOneAfterTheOtherAndOneHoldingItNeverHoldEachOtherUp) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can become another user";
    for (uid_t user : {test::kNobody, test::kDaemon}) {
        test::AsUser run = test::runAs(user, take);
        EXPECT_TRUE(run.ran) << user << ": " << run.said;
        EXPECT_EQ(run.said, "held") << user << ", after the one before";
    }

    // Nobody holds it until told to let go (or the alarm ends it); daemon takes it meanwhile.
    int letGo[2], taken[2];
    ASSERT_EQ(pipe(letGo), 0);
    ASSERT_EQ(pipe(taken), 0);
    std::future<test::AsUser> holder = std::async(std::launch::async, [&] {
        return test::runAs(test::kNobody, [&] {
            alarm(2 * kBoundSeconds); // outlasts the other's bound
            test::ShmToItself shm("alone");
            ::close(letGo[1]);
            (void)!write(taken[1], "1", 1);
            char byte = 0;
            (void)!read(letGo[0], &byte, 1);
            return describe(shm);
        });
    });
    pollfd tookIt{taken[0], POLLIN, 0};
    char byte = 0;
    ASSERT_TRUE(poll(&tookIt, 1, int(kBoundSeconds) * 1000) == 1 && read(taken[0], &byte, 1) == 1)
        << "nobody took it";
    test::AsUser other = test::runAs(test::kDaemon, take);
    EXPECT_TRUE(other.ran) << other.said;
    EXPECT_EQ(other.said, "held") << "while nobody holds it";
    ::close(letGo[1]);
    test::AsUser held = holder.get();
    EXPECT_TRUE(held.ran) << held.said;
    EXPECT_EQ(held.said, "held");
    for (int fd : {letGo[0], taken[0], taken[1]})
        ::close(fd);
}
