// The registry's looks over /dev/shm, among entries another user left there: what a look
// opens, what it asks the user database, how much of the folder one look takes, and what a
// whole pass finds.

#include <algorithm>
#include <limits>
#include <set>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ForeignSegments.h"
#include "OtherUser.h"
#include "SegmentForge.h"
#include "SenderName.h"
#include "SenderScan.h"
#include "SharedFrameWriter.h"
#include "ShmOpens.h"
#include "UserLookups.h"

namespace {

constexpr size_t kUnbounded = std::numeric_limits<size_t>::max();

// Looks until the pass is through (or far more looks than any pass takes); the number of
// looks it took, 0 when it never ended. `each` sees the scan after every look.
template <class Each>
size_t lookThrough(spout::SenderScan& scan, Each each) {
    for (size_t looks = 1; looks <= 100000; ++looks) {
        const bool through = scan.look();
        each(scan);
        if (through)
            return looks;
    }
    return 0;
}

// The live senders of the pass whose names begin so, in the order the scan gives them.
std::vector<std::string> liveNamesFrom(const spout::SenderScan& scan, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& sender : scan.live())
        if (sender.name.rfind(prefix, 0) == 0)
            names.push_back(sender.name);
    return names;
}

} // namespace

TEST(SenderScan, EntriesOfAnotherUserArePassedOverUnopenedAndTheirOwnerIsNotLookedUp) {
    OTHER_USERS_TEST();
    test::ForeignSegments flood(test::kDaemon, 200);
    ASSERT_TRUE(flood.made()) << flood.error();
    const std::string own = test::uniqueSenderName("own");
    spout::SharedFrameWriter writer;
    ASSERT_EQ(writer.create(own, 4, 3, 87), "");
    test::ShmOpens opens;
    ASSERT_TRUE(opens.watching());
    const uint64_t lookupsBefore = test::userLookups();

    spout::SenderScan scan;
    std::set<std::string> passedOver;
    ASSERT_GT(lookThrough(scan,
                          [&](const spout::SenderScan& s) {
                              for (const auto& entry : s.passedOver())
                                  if (flood.holds(entry.name)) {
                                      EXPECT_EQ(entry.owner, test::kDaemon);
                                      EXPECT_EQ(entry.type, mode_t(S_IFREG));
                                      passedOver.insert(entry.name);
                                  }
                          }),
              0u);

    EXPECT_EQ(test::userLookups() - lookupsBefore, 0u) << "no owner's name is looked up while looking";
    const std::vector<std::string> opened = opens.take();
    ASSERT_FALSE(opens.overflowed());
    size_t floodOpened = 0;
    for (const std::string& file : opened)
        if (auto name = spout::decodeSegmentFileName(file); name && flood.holds(*name))
            ++floodOpened;
    EXPECT_EQ(floodOpened, 0u) << "of " << flood.size() << " entries of daemon's";
    EXPECT_NE(std::find(opened.begin(), opened.end(), test::shmNameOf(own).substr(1)), opened.end())
        << "this user's sender is opened, and the watch sees it";
    EXPECT_EQ(passedOver.size(), flood.size());
    EXPECT_EQ(liveNamesFrom(scan, own), std::vector<std::string>{own});
}

TEST(SenderScan, OneLookTakesABoundedShareAndThePassGoesOnWhereItStopped) {
    OTHER_USERS_TEST();
    test::ForeignSegments flood(test::kDaemon, 60);
    ASSERT_TRUE(flood.made()) << flood.error();
    const std::string base = test::uniqueSenderName("bounded");
    spout::SharedFrameWriter b, a;
    ASSERT_EQ(b.create(base + "-b", 8, 2, 87), "");
    ASSERT_EQ(a.create(base + "-a", 4, 4, 87), "");
    struct Case {
        const char* what;
        size_t entriesPerLook, namesPerLook;
        size_t share; // what one look takes at the most
    };
    const Case cases[] = {
        {"names per look", kUnbounded, 8, 8},
        {"entries per look", 16, kUnbounded, 16},
    };
    // The flood's and this test's own names, besides whatever else the folder holds.
    const size_t atLeast = flood.size() + 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        spout::SenderScan scan(c.entriesPerLook, c.namesPerLook);
        std::multiset<std::string> passedOver;
        const size_t looks = lookThrough(scan, [&](const spout::SenderScan& s) {
            EXPECT_LE(s.passedOver().size(), c.share);
            for (const auto& entry : s.passedOver())
                if (flood.holds(entry.name))
                    passedOver.insert(entry.name);
        });
        ASSERT_GT(looks, 0u) << "the pass ends";
        EXPECT_GE(looks, (atLeast + c.share - 1) / c.share);
        EXPECT_EQ(passedOver.size(), flood.size()) << "every entry once in the pass";
        EXPECT_EQ(std::set<std::string>(passedOver.begin(), passedOver.end()).size(), flood.size());
        EXPECT_EQ(liveNamesFrom(scan, base), (std::vector<std::string>{base + "-a", base + "-b"}));
    }
}
