// The program's data folder at start-up: made when it is missing, said once when it cannot be,
// and refused in one line when another user owns it or others may write into it. Ownership
// decides, so root is refused such a folder too; the cases as another user run in a child
// that becomes "nobody" (WriteFaults.h).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "DataFolder.h"
#include "FileModes.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "TrustedFolder.h"
#include "WriteFaults.h"
#include "ofFileUtils.h"
#include "ofXml.h"

namespace fs = std::filesystem;

namespace {

using test::kDaemon;
using test::modeOf;
using test::ScopedUmask;

// prepareDataFolder makes its folder the toolkit's data folder; the test's leaves it as it was.
class DataFolder : public ::testing::Test {
protected:
    ~DataFolder() override { ofSetDataPathRoot(previousRoot); }

    // A folder only root may enter, "root-only", and daemon's link to it in a sticky folder
    // open to all, as one planted under a fixed name in /tmp; the link's path.
    std::string plantDaemonsLinkToARootOnlyFolder() {
        const std::string rootOnly = dir.file("root-only"), shared = dir.file("shared");
        fs::create_directory(rootOnly);
        ::chmod(rootOnly.c_str(), 0700);
        fs::create_directory(shared);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string planted = shared + "/q";
        fs::create_directory_symlink(rootOnly, planted);
        EXPECT_EQ(::lchown(planted.c_str(), kDaemon, kDaemon), 0);
        return planted;
    }

    std::string previousRoot = ofGetDataPathRoot();
    test::TempDir dir;
};

// The line for a folder that is there and not used.
std::string refusedLine(const std::string& folder, const std::string& why, const std::string& user) {
    return "the data folder \"" + folder + "\" is not used: " + why +
           "; nothing is loaded from it or saved into it. To use it, make it yours and writable by you alone "
           "(chown " +
           user + " \"" + folder + "\" && chmod go-w \"" + folder +
           "\"), or set TACTILON_DATA to such a folder";
}

} // namespace

TEST_F(DataFolder, AMissingFolderIsMadeWithItsParentsAndSaidInOneLine) {
    test::LogCapture log;
    EXPECT_TRUE(prepareDataFolder(dir.file("new/data") + "/"));
    EXPECT_TRUE(fs::is_directory(dir.file("new/data")));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(
        log.contains(OF_LOG_NOTICE, "tactilon", "made the data folder \"" + dir.file("new/data") + "\""));
    EXPECT_EQ(ofGetDataPathRoot(), dir.file("new/data") + "/");

    log.clear();
    fs::create_directory_symlink(dir.file("new/data"), dir.file("link"));
    EXPECT_TRUE(prepareDataFolder(dir.file("new/data") + "/"));
    EXPECT_TRUE(prepareDataFolder(dir.file("link")));
    EXPECT_TRUE(log.entries().empty()) << "a folder that is there, or a link to one, is taken as it is";
}

// A folder it makes is never one that its group or others may write into, whatever the umask
// would allow, and so it is used at once; nor is a parent it makes, into which anyone could
// otherwise put a folder or a link of their own at the folder's path before the next start.
TEST_F(DataFolder, AMadeFolderAndItsParentsAreWritableByTheirOwnerAloneWhateverTheUmask) {
    const std::pair<mode_t, mode_t> cases[] = {{022, 0755}, {002, 0755}, {0, 0755}, {077, 0700}};
    for (const auto& [mask, mode] : cases) {
        SCOPED_TRACE(mask);
        const std::string parent = dir.file("parent" + std::to_string(mask));
        const std::string folder = parent + "/below/data";
        ScopedUmask scoped(mask);
        test::LogCapture log;
        EXPECT_TRUE(prepareDataFolder(folder));
        EXPECT_EQ(modeOf(folder), mode);
        EXPECT_EQ(modeOf(parent), mode);
        EXPECT_EQ(modeOf(parent + "/below"), mode);
        EXPECT_EQ(log.count(OF_LOG_ERROR, "tactilon"), 0u);
    }
}

TEST_F(DataFolder, AFolderThatCannotBeMadeIsSaidOnceWithTheReason) {
    dir.write("file", "not a folder");
    struct Case {
        std::string folder;
        std::string message;
    };
    const Case cases[] = {
        {dir.file("file"), "the data folder \"" + dir.file("file") +
                               "\" is not a folder; nothing can be loaded from it or saved into it"},
        {dir.file("file/data"), "cannot make the data folder \"" + dir.file("file/data") +
                                    "\" (Not a directory); nothing can be saved into it"},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        EXPECT_FALSE(prepareDataFolder(c.folder + "/")) << c.folder;
        ASSERT_EQ(log.entries().size(), 1u) << c.folder;
        EXPECT_EQ(log.entries()[0].level, OF_LOG_ERROR);
        EXPECT_EQ(log.entries()[0].module, "tactilon");
        EXPECT_EQ(log.entries()[0].message, c.message);
    }
}

TEST_F(DataFolder, AFolderAnotherUserMayNotMakeIsSaidWithTheReason) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const std::string folder = dir.file("data"); // in root's 0700 folder
    test::FaultedSave run = test::asAnotherUser([&] { return prepareDataFolder(folder + "/"); });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.log.size(), 1u);
    EXPECT_EQ(run.log[0].message, "cannot make the data folder \"" + folder +
                                      "\" (Permission denied); nothing can be saved into it");
    EXPECT_FALSE(fs::exists(folder));
}

// Another user's folder, or one that others may write into, could hand the program any
// settings and take what it saves: it is refused in one line that says why and what to do.
TEST_F(DataFolder, AFolderOfAnotherUserOrOneOthersMayWriteIntoIsRefusedInOneLine) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder to another user";
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        std::string why;
    };
    const Case cases[] = {
        {"another user's", kDaemon, 0755, "it belongs to another user (daemon, uid 1)"},
        {"its group may write", 0, 0775, "its group can write into it (mode 0775)"},
        {"all may write", 0, 0777, "others can write into it (mode 0777)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir.file("data" + std::to_string(n++));
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        test::LogCapture log;
        EXPECT_FALSE(prepareDataFolder(folder));
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_TRUE(log.contains(OF_LOG_ERROR, "tactilon", refusedLine(folder, c.why, "root")))
            << log.entries()[0].message;
        EXPECT_FALSE(ofDataFolder()->isTrusted());
    }
}

// A link of another user at the folder's path, as one planted under a name in /tmp, could
// lead the program into any folder of the running user's: refused in one line, whose advice is
// another folder, since no chown of the folder helps. Then the files of the data folder read
// as missing without another word.
TEST_F(DataFolder, AFolderReachedThroughAnotherUsersLinkIsRefusedInOneLineAndItsFilesSayNothing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const std::string planted = plantDaemonsLinkToARootOnlyFolder();
    dir.write("root-only/settings.xml", "<ofxImGuiParameter/>");

    test::LogCapture log;
    EXPECT_FALSE(prepareDataFolder(planted + "/"));
    for (const char* name : {"settings.xml", "kinect2.xml", "corners.xml"}) {
        ofXml xml;
        EXPECT_FALSE(xml.load(ofToDataPath(name))) << name;
    }
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(
        log.entries()[0].message,
        "the data folder \"" + planted +
            "\" is not used: its path leads through a link of another user (daemon, uid 1), which is "
            "not followed; nothing is loaded from it or saved into it. Set TACTILON_DATA to a folder of "
            "yours that no one else can write into, on a path without such a link");
}

// A folder that is missing below another user's link is not made: making it would make a
// folder wherever that user's link leads, also in a folder only the running user may enter.
TEST_F(DataFolder, AMissingFolderBelowAnotherUsersLinkIsNotMade) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a link to another user";
    const std::string planted = plantDaemonsLinkToARootOnlyFolder();

    test::LogCapture log;
    EXPECT_FALSE(prepareDataFolder(planted + "/made/data"));
    EXPECT_FALSE(fs::exists(dir.file("root-only/made"))) << "a folder was made through daemon's link";
    ASSERT_EQ(log.entries().size(), 1u) << "no folder is said to be made";
    EXPECT_NE(log.entries()[0].message.find("is not used: its path leads through a link of another user"),
              std::string::npos)
        << log.entries()[0].message;
}

// As "nobody": a folder of daemon's is refused; one of root's that only root may write into is
// used (for reading: nobody cannot save into it).
TEST_F(DataFolder, AnotherUserRefusesAThirdUsersFolderAndTakesRoots) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    ::chmod(dir.path().c_str(), 0755);
    const std::string daemons = dir.file("daemons"), roots = dir.file("roots");
    fs::create_directory(daemons);
    ASSERT_EQ(::chown(daemons.c_str(), kDaemon, kDaemon), 0);
    fs::create_directory(roots);
    test::FaultedSave refused = test::asAnotherUser([&] { return prepareDataFolder(daemons); });
    ASSERT_TRUE(refused.ran) << refused.problem;
    EXPECT_FALSE(refused.result);
    ASSERT_EQ(refused.log.size(), 1u);
    EXPECT_EQ(refused.log[0].message,
              refusedLine(daemons, "it belongs to another user (daemon, uid 1)", "nobody"));

    test::FaultedSave taken = test::asAnotherUser([&] { return prepareDataFolder(roots); });
    ASSERT_TRUE(taken.ran) << taken.problem;
    EXPECT_TRUE(taken.result);
    EXPECT_TRUE(taken.log.empty());
}

// The folder's path comes from the environment: a line break or an escape in it is shown as
// "\x0A" or "\x1B" in the one line that names it, so it cannot forge a line of its own nor
// drive the terminal, whether the folder is made or refused.
TEST_F(DataFolder, APathWithALineBreakIsShownEscapedInItsOneLine) {
    const std::string made = dir.file("new\n[error] tactilon: forged\x1b[2J");
    const std::string shown = dir.path() + "/new\\x0A[error] tactilon: forged\\x1B[2J";
    test::LogCapture log;
    EXPECT_TRUE(prepareDataFolder(made));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "made the data folder \"" + shown + "\"");

    if (::geteuid() != 0)
        return;
    ASSERT_EQ(::chmod(made.c_str(), 0777), 0);
    log.clear();
    EXPECT_FALSE(prepareDataFolder(made));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, refusedLine(shown, "others can write into it (mode 0777)", "root"));
}
