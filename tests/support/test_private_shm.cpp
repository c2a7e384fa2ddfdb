// The test programs that publish under fixed names, the tracking application's stages and the
// front end's calibration view, run beside another user's files under every one of those
// names, as on a machine that others share: each program's /dev/shm of its own keeps those
// files out of its way, so its tests pass as they do on an empty machine.

#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <vector>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "OtherUser.h"
#include "PrivateShm.h"
#include "TestSupport.h"

namespace {

// Every name the program publishes under: its six stages and its calibration view.
const std::vector<std::string> kFixedNames = {"RAW", "FG", "BG", "HIGHPASS", "AMPLIFY", "RESULT",
                                              "ofxTactilonApp"};

// As another user: a live-looking sender under every fixed name, readable by all.
std::string plantForeignSenders() {
    for (const std::string& name : kFixedNames)
        if (std::string why = test::makeSegmentFile(name, 0644); !why.empty())
            return name + ": " + why;
    return "";
}

struct Program {
    const char* path;
    const char* what;
};

} // namespace

TEST(PrivateShm, TheTestsOfFixedNamesPassBesideAnotherUsersFilesUnderThem) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can leave another user's files";
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "the programs run are GL tests, which need a display";
    // The files are planted where the programs run start, never on the machine's /dev/shm. When
    // this program has no /dev/shm of its own it makes one here: the programs run then start
    // beside the planted files, and pass only if they make theirs in turn.
    if (std::string why; !test::hasPrivateShm()) {
        ASSERT_TRUE(test::enterPrivateShm(why)) << why;
    }

    test::AsUser planted = test::runAs(test::kDaemon, plantForeignSenders);
    ASSERT_TRUE(planted.ran) << planted.said;
    ASSERT_EQ(planted.said, "");
    for (const std::string& name : kFixedNames)
        ASSERT_EQ(test::ownerOfName(name), long(test::kDaemon)) << name;

    test::TempDir dir;
    for (const Program& program : {Program{TEST_APP_SHARING, "the stage senders"},
                                   Program{TEST_FRONT_END_CAL_SENDER, "the calibration view's sender"}}) {
        SCOPED_TRACE(program.what);
        test::ChildOptions options;
        options.output = options.errors = dir.file("output.txt");
        test::ChildProcess run(program.path, {}, options);
        ASSERT_TRUE(run.started()) << run.error();
        const int status = run.wait(std::chrono::seconds(1200));
        const std::string output = dir.read("output.txt");
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("[  PASSED  ]"), std::string::npos) << output;
        EXPECT_EQ(output.find("[  SKIPPED ]"), std::string::npos) << "every test ran\n" << output;
        EXPECT_EQ(output.find("[  FAILED  ]"), std::string::npos) << output;
    }
    for (const std::string& name : kFixedNames)
        EXPECT_EQ(test::ownerOfName(name), long(test::kDaemon)) << name << ": the other user's file is left alone";
}
