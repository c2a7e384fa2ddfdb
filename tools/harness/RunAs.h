#pragma once
// Parts of a test, a benchmark's set-up or a tool's run that happen in a forked child, most
// often one that has become another user. Root passes every permission check, so only a child
// that has become someone else shows what ownership alone must decide: whose segment is taken,
// who may connect to an X server, what another user can do to the operator's files. Only root
// can become another user.
//
//   test::AsUser run = test::runAs(test::kNobody, [&] { return std::to_string(tryIt()); });
//   ASSERT_TRUE(run.ran) << run.said;
//   EXPECT_EQ(run.said, "1");

#include <functional>
#include <string>
#include <sys/types.h>

#include "TestUsers.h"

namespace test {

// What a child made by runInChild did.
struct InChild {
    bool ran = false;    // it was prepared, and its work ran to the end
    std::string problem; // why not: what the preparation said, or how the child ended
    std::string said;    // what its work returned
    std::string printed; // its standard output, when it was asked for
};

// Runs `prepare` in a forked child and then, when that returned "", `work`; the parent waits
// for the child's end. With `captureOutput` the child's standard output is handed back in
// `printed` (read as it comes, so the child never waits on a full pipe); else it is the
// caller's. Neither runs test assertions: the caller checks.
InChild runInChild(const std::function<std::string()>& prepare, const std::function<std::string()>& work,
                   bool captureOutput = false);

// A preparation for runInChild: gives up root for `uid`, with the user's own group (from the
// user database, looked up now, before the fork) and no others; in the child it says "" when
// done, else why not.
std::function<std::string()> becoming(uid_t uid);

// What the child's work returned, or why the child did not run it.
struct AsUser {
    bool ran = false;
    std::string said;
};

// Runs `work` in a child that has given up root for `uid` and returns what it returned.
AsUser runAs(uid_t uid, const std::function<std::string()>& work);

} // namespace test
