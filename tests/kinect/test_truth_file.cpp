// Where the simulated sensor's ground truth may go ($TACTILON_SENSOR_TRUTH): never through a
// link; into a regular file of the running user with no other name, a FIFO of the running
// user or a character device, in a folder that no one else can write into. What is refused is
// left as it was, said once, and the sensor runs without it. What another user plants is
// planted by a child that has become "nobody" (WriteFaults.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "FileModes.h"
#include "GroundTruth.h"
#include "KinectObjects.h"
#include "KinectTestSupport.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "WriteFaults.h"

namespace {

namespace fs = std::filesystem;

using test::kNobody;
using test::modeOf;

class TruthFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give files to other users";
        // Another user may look into the test's folder, not write into it.
        ::chmod(dir.path().c_str(), 0755);
        elsewhere.write("secret", "root's own 19 bytes");
        ::chmod(elsewhere.file("secret").c_str(), 0600);
        fs::create_directory(elsewhere.file("private"));
        ::chmod(elsewhere.file("private").c_str(), 0700);
    }

    // A folder in the test's folder for another user to plant things in.
    std::string theirFolder(const std::string& name, mode_t mode) {
        const std::string folder = dir.file(name);
        fs::create_directory(folder);
        EXPECT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
        return folder;
    }
    // What another user plants: a link at `path` to root's secret.
    bool plantedLink(const std::string& path) {
        const std::string secret = elsewhere.file("secret");
        test::FaultedSave run =
            test::asAnotherUser([&] { return ::symlink(secret.c_str(), path.c_str()) == 0; });
        EXPECT_TRUE(run.ran) << run.problem;
        return run.result;
    }

    test::TempDir dir;
    test::TempDir elsewhere;
};

struct Case {
    const char* what;
    std::string path;
    std::function<bool()> plant;
    std::string why;
};

} // namespace

TEST_F(TruthFile, NothingIsWrittenThroughALinkNorIntoWhatIsNotTheRunningUsers) {
    const std::string secret = elsewhere.file("secret");
    const std::string theirs = theirFolder("theirs", 0755);
    const std::string open = dir.file("open");
    fs::create_directory(open);
    ::chmod(open.c_str(), 01777);
    const std::string byNobody = "(nobody, uid 65534)";
    int reader = -1;
    const Case cases[] = {
        {"a link to a file of root's only root may read", dir.file("link.csv"),
         [&] { return ::symlink(secret.c_str(), dir.file("link.csv").c_str()) == 0; },
         "a link, which is not followed"},
        {"a link to nothing, in a folder of root's alone", dir.file("dangling.csv"),
         [&] {
             return ::symlink(elsewhere.file("private/made.csv").c_str(), dir.file("dangling.csv").c_str()) ==
                    0;
         },
         "a link, which is not followed"},
        {"a file of another user", dir.file("theirs.csv"),
         [&] {
             dir.write("theirs.csv", "their own");
             return ::chown(dir.file("theirs.csv").c_str(), kNobody, kNobody) == 0;
         },
         "a file of another user " + byNobody},
        {"a second name of root's file", dir.file("second.csv"),
         [&] { return ::link(secret.c_str(), dir.file("second.csv").c_str()) == 0; },
         "a file that has other names too (hard links)"},
        {"a FIFO of another user, with a reader", dir.file("fifo.csv"),
         [&] {
             if (::mkfifo(dir.file("fifo.csv").c_str(), 0666) != 0 ||
                 ::chown(dir.file("fifo.csv").c_str(), kNobody, kNobody) != 0)
                 return false;
             reader = ::open(dir.file("fifo.csv").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return reader >= 0;
         },
         "a FIFO of another user " + byNobody},
        {"a folder", dir.file("folder.csv"),
         [&] { return ::mkdir(dir.file("folder.csv").c_str(), 0700) == 0; },
         "a folder, not a file to write to"},
        {"a link another user planted in a folder of theirs", theirs + "/truth.csv",
         [&] { return plantedLink(theirs + "/truth.csv"); },
         "the folder \"" + theirs + "\" is not used: it belongs to another user " + byNobody},
        {"a link another user planted in a folder all may write into", open + "/truth.csv",
         [&] { return plantedLink(open + "/truth.csv"); },
         "the folder \"" + open + "\" is not used: others can write into it (mode 1777)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.plant());
        kinect::TruthCsv truth;
        EXPECT_FALSE(truth.open(c.path));
        EXPECT_FALSE(truth.isOpen());
        EXPECT_EQ(truth.failure(), c.why);
    }
    if (reader >= 0)
        ::close(reader);
    EXPECT_EQ(elsewhere.read("secret"), "root's own 19 bytes");
    EXPECT_EQ(modeOf(secret), 0600u);
    EXPECT_TRUE(fs::is_empty(elsewhere.file("private"))) << "nothing was made through the link to nothing";
    EXPECT_EQ(dir.read("theirs.csv"), "their own");
}

// The running user's own file, FIFO and character device are written, also as another user.
TEST_F(TruthFile, TheRunningUsersOwnFileIsEmptiedAndWrittenAsAnyUser) {
    dir.write("truth.csv", "an older truth, longer than the header line of the new one");
    ::chmod(dir.file("truth.csv").c_str(), 0640);
    {
        kinect::TruthCsv truth;
        ASSERT_TRUE(truth.open(dir.file("truth.csv"))) << truth.failure();
    }
    EXPECT_EQ(dir.read("truth.csv"), std::string(kinect::TruthCsv::header()) + "\n");
    EXPECT_EQ(modeOf(dir.file("truth.csv")), 0640u) << "the file is written, not replaced";
    kinect::TruthCsv null;
    EXPECT_TRUE(null.open("/dev/null")) << null.failure();

    const std::string theirs = theirFolder("nobodys", 0755);
    test::FaultedSave run = test::asAnotherUser([&] {
        kinect::TruthCsv made, fifo;
        return made.open(theirs + "/truth.csv") && ::mkfifo((theirs + "/fifo").c_str(), 0600) == 0 &&
               !fifo.open(theirs + "/fifo") && fifo.failure() == "a FIFO that no process reads";
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result) << "its own file is made; its own FIFO is taken, had it a reader";
    struct stat st {};
    ASSERT_EQ(::stat((theirs + "/truth.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
}

// As the program opens it: one line with the reason, and the sensor runs on without it.
TEST_F(TruthFile, ARefusedTruthFileIsSaidOnceAndTheSensorRunsWithoutIt) {
    const std::string path = dir.file("truth.csv");
    ASSERT_EQ(::symlink(elsewhere.file("secret").c_str(), path.c_str()), 0);
    kinecttest::ScopedEnv file("TACTILON_SENSOR_TRUTH", path.c_str());
    kinecttest::ScopedEnv sensor("TACTILON_SENSOR", nullptr);
    test::ManualClock clock(1000);
    test::LogCapture log;
    {
        kinecttest::SensorChain chain;
        IMultiSourceFrame* frame = nullptr;
        EXPECT_EQ(chain.reader->AcquireLatestFrame(&frame), S_OK);
        ASSERT_NE(frame, nullptr) << "the sensor runs";
        frame->Release();
    }
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(
        log.contains(OF_LOG_ERROR, "kinect",
                     "cannot write the ground truth to \"" + path + "\" (a link, which is not followed)"));
    EXPECT_EQ(elsewhere.read("secret"), "root's own 19 bytes");
    EXPECT_EQ(kinect::liveObjects().total(), 0);
}
