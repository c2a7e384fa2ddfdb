// Whose folders and files the toolkit trusts: a folder of the running user or root that no one
// else can write into, and in it regular files of the running user or root; and the data
// folder, opened once and then used as it was opened. Ownership decides, so the rules hold for
// root as well; the cases as another user run in a child that becomes "nobody"
// (WriteFaults.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "TrustedFolder.h"
#include "WriteFaults.h"
#include "ofFileUtils.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kDaemon = 1;
constexpr uid_t kNobody = 65534;

// A folder `name` in `dir` with this owner and mode; its path.
std::string folderIn(const test::TempDir& dir, const std::string& name, uid_t owner, mode_t mode) {
    const std::string path = dir.file(name);
    fs::create_directory(path);
    EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
    return path;
}

// A file with this text, owner and mode.
void fileAt(const std::string& path, const std::string& text, uid_t owner, mode_t mode) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr) << path;
    std::fputs(text.c_str(), out);
    std::fclose(out);
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A link at `path` to `target`, owned by `owner`.
void linkAt(const std::string& path, const std::string& target, uid_t owner) {
    fs::create_symlink(target, path);
    EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

class TrustTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "only root can give folders and files to other users";
        // The other users of the cases may look into the test's folder, not write into it.
        ::chmod(dir.path().c_str(), 0755);
    }

    test::TempDir dir;
};

struct FolderCase {
    const char* what;
    uid_t owner;
    mode_t mode;
    TrustedFolder::Sharing sharing;
    // Empty when trusted.
    std::string refusal;
};

} // namespace

// [SECTION] Folders

TEST_F(TrustTest, AFolderIsTrustedByItsOwnerAndByWhoElseMayWriteIntoIt) {
    using Sharing = TrustedFolder::Sharing;
    const FolderCase cases[] = {
        {"root's, private", 0, 0700, Sharing::Private, ""},
        {"root's, readable by all", 0, 0755, Sharing::Private, ""},
        {"its group may write", 0, 0775, Sharing::Private, "its group can write into it (mode 0775)"},
        {"others may write", 0, 0757, Sharing::Private, "others can write into it (mode 0757)"},
        {"everyone may write", 0, 0777, Sharing::Private, "others can write into it (mode 0777)"},
        {"sticky, everyone may write", 0, 01777, Sharing::Private, "others can write into it (mode 1777)"},
        {"another user's", kDaemon, 0755, Sharing::Private, "it belongs to another user (daemon, uid 1)"},
        {"another user's, private", kNobody, 0700, Sharing::Private,
         "it belongs to another user (nobody, uid 65534)"},
        {"shared and sticky", 0, 01777, Sharing::Shared, ""},
        {"shared, not sticky", 0, 0777, Sharing::Shared,
         "others can write into it (mode 0777) and it is not sticky"},
        {"shared, another user's", kDaemon, 01777, Sharing::Shared,
         "it belongs to another user (daemon, uid 1)"},
    };
    int n = 0;
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folderIn(dir, "folder" + std::to_string(n++), c.owner, c.mode);
        const TrustedFolder folder(path, c.sharing);
        EXPECT_EQ(folder.isTrusted(), c.refusal.empty());
        EXPECT_EQ(folder.refusal(), c.refusal);
        EXPECT_FALSE(folder.isMissing());
        EXPECT_EQ(folder.descriptor() >= 0, c.refusal.empty())
            << "a folder that is not trusted is not kept open";
    }
    const TrustedFolder none(dir.file("none"));
    EXPECT_TRUE(none.isMissing());
    EXPECT_EQ(none.refusal(), "there is no such folder");
    EXPECT_EQ(TrustedFolder(dir.path()).remedy(),
              "chown root \"" + dir.path() + "\" && chmod go-w \"" + dir.path() + "\"");
}

// As another user: that user's own folder and root's are trusted, a third user's is not.
TEST_F(TrustTest, AnotherUserTrustsItsOwnFoldersAndRootsOnly) {
    const std::string own = folderIn(dir, "own", kNobody, 0755);
    const std::string roots = folderIn(dir, "roots", 0, 0755);
    const std::string third = folderIn(dir, "third", kDaemon, 0755);
    test::FaultedSave run = test::asAnotherUser([&] {
        return TrustedFolder(own).isTrusted() && TrustedFolder(roots).isTrusted() &&
               TrustedFolder(third).refusal() == "it belongs to another user (daemon, uid 1)" &&
               TrustedFolder(own).remedy() == "chown nobody \"" + own + "\" && chmod go-w \"" + own + "\"";
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result);
}

// [SECTION] Files

// In a folder of root's: root's files and the reader's own are read, another user's are not,
// also not through a link; as root and as "nobody".
TEST_F(TrustTest, AFileOfAnotherUserIsNotRead) {
    const std::string folder = folderIn(dir, "data", 0, 0755);
    fileAt(folder + "/roots.xml", "root's", 0, 0644);
    fileAt(folder + "/daemons.xml", "daemon's", kDaemon, 0644);
    fileAt(folder + "/nobodys.xml", "nobody's", kNobody, 0644);
    fs::create_symlink(folder + "/daemons.xml", folder + "/link.xml");
    const std::string theirs = "a file of another user (daemon, uid 1)";
    EXPECT_EQ(ofReadFile(folder + "/roots.xml", 1024).buffer.getText(), "root's");
    for (const char* name : {"daemons.xml", "link.xml"}) {
        const ofFileContents file = ofReadFile(folder + "/" + name, 1024);
        EXPECT_FALSE(file.read) << name;
        EXPECT_FALSE(file.missing) << name;
        EXPECT_EQ(file.why, theirs) << name;
    }
    EXPECT_EQ(ofReadFile(folder + "/nobodys.xml", 1024).why, "a file of another user (nobody, uid 65534)");

    test::FaultedSave run = test::asAnotherUser([&] {
        return ofReadFile(folder + "/roots.xml", 1024).read &&
               ofReadFile(folder + "/nobodys.xml", 1024).read &&
               ofReadFile(folder + "/daemons.xml", 1024).why == theirs &&
               ofReadFile(folder + "/link.xml", 1024).why == theirs;
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result) << "root's and its own are read, daemon's are not";
}

// Another user's link leads wherever that user chose, also into a folder that only root may
// enter: it is not followed, neither on the folder's path (planted in a sticky folder open to
// all, or in a folder of that user's) nor in the folder (left there by whoever owned it
// before), nor at the end of a link of root's. Root's and the reader's own links are.
TEST_F(TrustTest, ALinkOfAnotherUserIsNotFollowedOnTheFoldersPathNorInIt) {
    const std::string rootOnly = folderIn(dir, "root-only", 0, 0700);
    folderIn(dir, "root-only/inner", 0, 0700);
    fileAt(rootOnly + "/settings.xml", "root's secret", 0, 0600);
    const std::string shared = folderIn(dir, "shared", 0, 01777);
    const std::string daemons = folderIn(dir, "daemons", kDaemon, 0755);
    linkAt(shared + "/q", rootOnly, kDaemon);
    linkAt(daemons + "/q", rootOnly, kDaemon);
    const std::string refusal =
        "its path leads through a link of another user (daemon, uid 1), which is not followed";
    for (const std::string& path :
         {shared + "/q", daemons + "/q", daemons + "/q/inner", daemons + "/q/inner/.."}) {
        SCOPED_TRACE(path);
        const TrustedFolder folder(path);
        EXPECT_FALSE(folder.isTrusted());
        EXPECT_FALSE(folder.isMissing());
        EXPECT_EQ(folder.refusal(), refusal);
        EXPECT_EQ(folder.remedy(), "") << "no chown or chmod of the folder makes such a path safe";
        std::string why;
        EXPECT_LT(folder.openOutput("settings.xml", why), 0);
        EXPECT_FALSE(ofReadFile(path + "/settings.xml", 1024).read);
    }
    EXPECT_EQ(ofBufferFromFile(rootOnly + "/settings.xml", 1024).getText(), "root's secret");

    linkAt(dir.file("roots"), rootOnly, 0);
    EXPECT_TRUE(TrustedFolder(dir.file("roots")).isTrusted()) << "root's own link is followed";
    const std::string data = folderIn(dir, "data", 0, 0755);
    linkAt(data + "/kinect2.xml", rootOnly + "/settings.xml", kDaemon);
    linkAt(data + "/corners.xml", daemons + "/q/settings.xml", 0);
    linkAt(data + "/w2c.txt", rootOnly + "/settings.xml", 0);
    for (const char* name : {"kinect2.xml", "corners.xml"}) {
        const ofFileContents file = ofReadFile(data + "/" + name, 1024);
        EXPECT_FALSE(file.read) << name;
        EXPECT_EQ(file.why, "a link of another user (daemon, uid 1)") << name;
    }
    EXPECT_EQ(ofReadFile(data + "/w2c.txt", 1024).buffer.getText(), "root's secret");

    // As nobody: its own link is followed, daemon's is not.
    const std::string nobodys = folderIn(dir, "nobodys", kNobody, 0755);
    linkAt(shared + "/own", nobodys, kNobody);
    test::FaultedSave run = test::asAnotherUser([&] {
        return TrustedFolder(shared + "/own").isTrusted() &&
               TrustedFolder(shared + "/q").refusal() == refusal;
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result);
}

// A link of root's with a second name: where hard links are not protected, any user can give
// one of root's links another name in a folder open to all, and so point the program wherever
// that link leads. Such a link is not root's choice at that place, and is not followed.
TEST_F(TrustTest, ALinkOfRootsWithAnotherNameIsNotFollowed) {
    const std::string rootOnly = folderIn(dir, "root-only", 0, 0700);
    fileAt(rootOnly + "/settings.xml", "root's secret", 0, 0600);
    const std::string shared = folderIn(dir, "shared", 0, 01777);
    linkAt(dir.file("roots"), rootOnly, 0);
    // What daemon could do with fs.protected_hardlinks = 0.
    ASSERT_EQ(::link(dir.file("roots").c_str(), (shared + "/q").c_str()), 0);
    EXPECT_EQ(TrustedFolder(shared + "/q").refusal(),
              "its path leads through a link that has other names too (hard links), which is not followed");
    EXPECT_FALSE(ofReadFile(shared + "/q/settings.xml", 1024).read);
    const std::string data = folderIn(dir, "data", 0, 0755);
    linkAt(data + "/settings.xml", shared + "/q/settings.xml", 0);
    EXPECT_EQ(ofReadFile(data + "/settings.xml", 1024).why, "a link that has other names too (hard links)");
}

// A folder that another user owns, or that others may write into: nothing is read from it,
// nothing is saved into it, and what was planted there receives nothing.
TEST_F(TrustTest, NothingIsReadFromOrSavedIntoAFolderThatIsNotTrusted) {
    test::TempDir elsewhere;
    fileAt(elsewhere.file("victim.txt"), "untouched", 0, 0600);
    struct Case {
        const char* what;
        uid_t owner;
        mode_t mode;
        std::string refusal;
    };
    const Case cases[] = {
        {"another user's", kDaemon, 0755, "it belongs to another user (daemon, uid 1)"},
        {"open to all", 0, 0777, "others can write into it (mode 0777)"},
        {"sticky and open to all", 0, 01777, "others can write into it (mode 1777)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = folderIn(dir, "folder" + std::to_string(n++), c.owner, c.mode);
        fileAt(folder + "/settings.xml", "<planted/>", 0, 0644);
        fs::create_symlink(elsewhere.file("victim.txt"), folder + "/kinect2.xml");
        const std::string why = "the folder \"" + folder + "\" is not used: " + c.refusal;
        const ofFileContents file = ofReadFile(folder + "/settings.xml", 1024);
        EXPECT_FALSE(file.read);
        EXPECT_EQ(file.why, why);
        for (const char* name : {"settings.xml", "kinect2.xml", "new.xml"}) {
            std::string failed;
            EXPECT_FALSE(ofBufferToFile(folder + "/" + name, ofBuffer("new"), &failed)) << name;
            EXPECT_EQ(failed, why) << name;
        }
        const auto contents = test::folderContents(folder);
        ASSERT_EQ(contents.size(), 2u) << "nothing beside what was there";
        EXPECT_EQ(contents[1].first, "settings.xml");
        EXPECT_EQ(contents[1].second, "<planted/>");
        EXPECT_EQ(elsewhere.read("victim.txt"), "untouched");
    }
}

// [SECTION] The data folder

namespace {

// The data folder of the toolkit for the length of a test.
struct ScopedDataRoot {
    explicit ScopedDataRoot(const std::string& root) : previous(ofGetDataPathRoot()) {
        ofSetDataPathRoot(root);
    }
    ~ScopedDataRoot() { ofSetDataPathRoot(previous); }
    std::string previous;
};

} // namespace

// Whoever owns a folder above the data folder swaps the data folder's name for a link to a
// folder of root's after it was opened: reads and saves still go to the folder that was
// opened, and the other folder receives nothing.
TEST_F(TrustTest, TheDataFolderIsTheOneThatWasOpenedWhateverIsPutAtItsPathLater) {
    const std::string above = folderIn(dir, "above", kNobody, 0755);
    const std::string data = folderIn(dir, "above/data", 0, 0755);
    const std::string rootOnly = folderIn(dir, "root-only", 0, 0700);
    fileAt(data + "/settings.xml", "the operator's", 0, 0644);
    ScopedDataRoot root(data);
    ASSERT_TRUE(ofDataFolder()->isTrusted()) << ofDataFolder()->refusal();

    test::FaultedSave swap = test::asAnotherUser([&] {
        return ::rename(data.c_str(), (above + "/moved").c_str()) == 0 &&
               ::symlink(rootOnly.c_str(), data.c_str()) == 0;
    });
    ASSERT_TRUE(swap.ran) << swap.problem;
    ASSERT_TRUE(swap.result) << "the owner of the folder above swapped it";

    EXPECT_EQ(ofReadFile(ofToDataPath("settings.xml"), 1024).buffer.getText(), "the operator's");
    for (const char* name : {"settings.xml", "kinect2.xml", "corners.xml", "w2c.txt"}) {
        std::string why;
        EXPECT_TRUE(ofBufferToFile(ofToDataPath(name), ofBuffer("saved"), &why)) << name << ": " << why;
    }
    EXPECT_TRUE(test::folderContents(rootOnly).empty()) << "nothing went into the folder now at the path";
    EXPECT_EQ(test::folderContents(above + "/moved").size(), 4u);
    EXPECT_EQ(ofBufferFromFile(above + "/moved/settings.xml", 1024).getText(), "saved");
}

// A data folder that is not trusted: its files read as missing (its refusal was said once,
// at start) and nothing is saved into it.
TEST_F(TrustTest, TheFilesOfADataFolderThatIsNotTrustedReadAsMissingAndNoneIsSaved) {
    const std::string data = folderIn(dir, "data", kDaemon, 0755);
    fileAt(data + "/settings.xml", "<ofxImGuiParameter><TUIO><Port>1</Port></TUIO></ofxImGuiParameter>",
           kDaemon, 0666);
    ScopedDataRoot root(data);
    const std::string why = "the data folder is not used: it belongs to another user (daemon, uid 1)";
    const ofFileContents file = ofReadFile(ofToDataPath("settings.xml"), 1024);
    EXPECT_FALSE(file.read);
    EXPECT_TRUE(file.missing);
    EXPECT_EQ(file.why, why);
    std::string failed;
    EXPECT_FALSE(ofBufferToFile(ofToDataPath("settings.xml"), ofBuffer("root's"), &failed));
    EXPECT_EQ(failed, why);
    ASSERT_EQ(test::folderContents(data).size(), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((data + "/settings.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kDaemon) << "the planted file is left as it was";
}
