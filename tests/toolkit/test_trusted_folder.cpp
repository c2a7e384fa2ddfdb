// Whose folders and files the toolkit trusts: a folder of the running user or root that no one
// else can write into, and in it regular files of the running user or root; and the data
// folder, opened once and then used as it was opened. Ownership decides, so the rules hold for
// root as well; the cases as another user run in a child that becomes "nobody"
// (WriteFaults.h).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "TestUsers.h"
#include "TrustedFolder.h"
#include "WriteFaults.h"
#include "ofFileUtils.h"

namespace {

namespace fs = std::filesystem;

using test::kDaemon;
using test::kNobody;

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

// Gives `path` an access control list (`attribute`: "system.posix_acl_access", or
// "system.posix_acl_default" for what a folder hands on to the files made in it) with the
// owner's read and write, read for the group and others, and read and write for `user`: what
// `setfacl -m u:USER:rw` makes, in the kernel's own form, so no tool is needed. "" when set,
// else why not.
std::string giveUserWriteByAcl(const std::string& path, const char* attribute, uid_t user) {
    struct Entry {
        uint16_t tag;
        uint16_t perm;
        uint32_t id;
    };
    constexpr uint32_t anyone = 0xFFFFFFFF;
    const Entry entries[] = {
        {0x01, 6, anyone}, {0x02, 6, user}, {0x04, 4, anyone}, {0x10, 6, anyone}, {0x20, 4, anyone}};
    std::string blob(4, '\0');
    blob[0] = 2; // the format's version, little-endian
    for (const Entry& e : entries) {
        char bytes[8];
        std::memcpy(bytes, &e.tag, 2);
        std::memcpy(bytes + 2, &e.perm, 2);
        std::memcpy(bytes + 4, &e.id, 4);
        blob.append(bytes, 8);
    }
    if (::setxattr(path.c_str(), attribute, blob.data(), blob.size(), 0) != 0)
        return std::string("setxattr: ") + std::strerror(errno);
    return "";
}

size_t entriesIn(const std::string& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Whether the running user can open the file to write into it.
bool canWrite(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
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

// Folders that are not trusted, each for another reason, and why.
struct RefusedFolder {
    const char* what;
    uid_t owner;
    mode_t mode;
    std::string refusal;
};
std::vector<RefusedFolder> refusedFolders() {
    return {
        {"another user's", kDaemon, 0755, "it belongs to another user (daemon, uid 1)"},
        {"open to all", 0, 0777, "others can write into it (mode 0777)"},
        {"sticky and open to all", 0, 01777, "others can write into it (mode 1777)"},
    };
}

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

// A file that its group or others may write could hold whatever they put into it: it is
// refused with one line, as a folder that they may write into is, also at the end of a link and
// when it is the reader's own; what only its owner may write is read.
TEST_F(TrustTest, AFileThatItsGroupOrOthersMayWriteIsNotRead) {
    const std::string folder = folderIn(dir, "data", 0, 0755);
    struct Case {
        mode_t mode;
        std::string why; // empty: read
    };
    const Case cases[] = {
        {0600, ""},
        {0644, ""},
        {0444, ""},
        {0755, ""},
        {0664, "a file that its group can write (mode 0664)"},
        {0620, "a file that its group can write (mode 0620)"},
        {0646, "a file that others can write (mode 0646)"},
        {0602, "a file that others can write (mode 0602)"},
        {0666, "a file that others can write (mode 0666)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        char octal[8];
        std::snprintf(octal, sizeof octal, "%o", unsigned(c.mode));
        const std::string name = std::string("file") + octal, link = std::string("link") + octal;
        fileAt(folder + "/" + name, "text", 0, c.mode);
        linkAt(folder + "/" + link, folder + "/" + name, 0);
        for (const std::string& path : {folder + "/" + name, folder + "/" + link}) {
            const ofFileContents file = ofReadFile(path, 1024);
            EXPECT_EQ(file.read, c.why.empty()) << path;
            EXPECT_FALSE(file.missing) << path;
            EXPECT_EQ(file.why, c.why) << path;
            std::string why;
            const int fd = ofOpenFile(path, why, "a video file");
            EXPECT_EQ(fd >= 0, c.why.empty()) << path;
            EXPECT_EQ(why, c.why) << path;
            if (fd >= 0)
                ::close(fd);
        }
        const TrustedFolder trusted(folder);
        EXPECT_EQ(trusted.open(name).found == TrustedFolder::Found::Taken, c.why.empty());
    }

    // As nobody, in a folder of its own: its own file that others may write is refused too.
    const std::string nobodys = folderIn(dir, "nobodys", kNobody, 0755);
    fileAt(nobodys + "/own.xml", "nobody's", kNobody, 0666);
    fileAt(nobodys + "/private.xml", "nobody's", kNobody, 0644);
    test::FaultedSave run = test::asAnotherUser([&] {
        const std::string own = ofReadFile(nobodys + "/own.xml", 1024).why;
        const std::string roots = ofReadFile(folder + "/file666", 1024).why;
        std::printf("%s\n%s\n", own.c_str(), roots.c_str());
        return ofReadFile(nobodys + "/private.xml", 1024).read;
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.printed,
              "a file that others can write (mode 0666)\na file that others can write (mode 0666)\n");
}

// An access control list that lets another user write a file shows in the file's group bits (its
// mask), and so the file is refused; a folder's default list, which every file made in it would
// take, lets that user write none of the files a save makes.
TEST_F(TrustTest, AnAccessControlListThatLetsAnotherUserWriteIsRefusedAndNotHandedOnBySaves) {
    const std::string folder = folderIn(dir, "data", 0, 0755);
    fileAt(folder + "/settings.xml", "root's", 0, 0644);
    if (const std::string why =
            giveUserWriteByAcl(folder + "/settings.xml", "system.posix_acl_access", kNobody);
        !why.empty())
        GTEST_SKIP() << "no access control lists here (" << why << ")";
    test::FaultedSave writes = test::asAnotherUser([&] { return canWrite(folder + "/settings.xml"); });
    ASSERT_TRUE(writes.ran) << writes.problem;
    ASSERT_TRUE(writes.result) << "the list lets nobody write the file";
    EXPECT_EQ(ofReadFile(folder + "/settings.xml", 1024).why, "a file that its group can write (mode 0664)");

    const std::string handing = folderIn(dir, "handing", 0, 0755);
    ASSERT_EQ(giveUserWriteByAcl(handing, "system.posix_acl_default", kNobody), "");
    ASSERT_TRUE(TrustedFolder(handing).isTrusted()) << "a default list gives no one the folder itself";
    std::string why;
    ASSERT_TRUE(ofBufferToFile(handing + "/settings.xml", ofBuffer("saved"), &why)) << why;
    test::FaultedSave saved = test::asAnotherUser([&] { return canWrite(handing + "/settings.xml"); });
    ASSERT_TRUE(saved.ran) << saved.problem;
    EXPECT_FALSE(saved.result) << "nobody may write the file a save made";
    EXPECT_EQ(ofReadFile(handing + "/settings.xml", 1024).buffer.getText(), "saved");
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
    int n = 0;
    for (const RefusedFolder& c : refusedFolders()) {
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
    folderIn(dir, "above/data/videos", 0, 0755);
    fileAt(data + "/videos/clip.txt", "the operator's clip", 0, 0644);
    folderIn(dir, "root-only/videos", 0, 0755);
    fileAt(rootOnly + "/videos/clip.txt", "root's other clip", 0, 0644);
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
    EXPECT_EQ(entriesIn(rootOnly), 1u) << "nothing went into the folder now at the path";
    EXPECT_EQ(entriesIn(above + "/moved"), 5u);
    EXPECT_EQ(ofBufferFromFile(above + "/moved/settings.xml", 1024).getText(), "saved");
    // A folder below it is reached through the folder that was opened, too.
    EXPECT_EQ(ofBufferFromFile(ofToDataPath("videos/clip.txt"), 1024).getText(), "the operator's clip");
    std::string why;
    EXPECT_TRUE(ofBufferToFile(ofToDataPath("videos/new.txt"), ofBuffer("saved"), &why)) << why;
    EXPECT_EQ(ofBufferFromFile(above + "/moved/videos/new.txt", 1024).getText(), "saved");
    EXPECT_EQ(entriesIn(rootOnly + "/videos"), 1u);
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

// Below a data folder that is not trusted nothing is trusted either, however its folders are
// owned: every file reads as missing (the start said why, once) and no save goes there.
TEST_F(TrustTest, NothingBelowADataFolderThatIsNotTrustedIsReadOrSaved) {
    int n = 0;
    for (const RefusedFolder& c : refusedFolders()) {
        SCOPED_TRACE(c.what);
        const std::string name = "data" + std::to_string(n++);
        const std::string data = folderIn(dir, name, c.owner, c.mode);
        const std::string videos = folderIn(dir, name + "/videos", 0, 0755);
        folderIn(dir, name + "/videos/deep", 0, 0755);
        fileAt(videos + "/clip.txt", "planted", 0, 0644);
        fileAt(videos + "/deep/clip.txt", "planted", 0, 0644);
        ScopedDataRoot root(data);
        const std::string why = "the data folder is not used: " + c.refusal;
        for (const char* path : {"videos/clip.txt", "videos/deep/clip.txt", "videos/../videos/clip.txt"}) {
            SCOPED_TRACE(path);
            const ofFileContents file = ofReadFile(ofToDataPath(path), 1024);
            EXPECT_FALSE(file.read);
            EXPECT_TRUE(file.missing);
            EXPECT_TRUE(file.inUnusedDataFolder);
            EXPECT_EQ(file.why, why);
            std::string opened;
            EXPECT_LT(ofOpenFile(ofToDataPath(path), opened, "a video file"), 0);
            EXPECT_EQ(opened, why);
        }
        for (const char* path : {"videos/new.txt", "videos/deep/new.txt", "videos/clip.txt"}) {
            SCOPED_TRACE(path);
            std::string failed;
            EXPECT_FALSE(ofBufferToFile(ofToDataPath(path), ofBuffer("saved"), &failed));
            EXPECT_EQ(failed, why);
        }
        EXPECT_EQ(entriesIn(videos), 2u) << "nothing saved beside the clip and the folder";
        EXPECT_EQ(entriesIn(videos + "/deep"), 1u);
        EXPECT_EQ(dir.read(name + "/videos/clip.txt"), "planted");
    }
}

// In a trusted data folder, each folder on the way to a file below it is judged as the data
// folder is, wherever a link the rule follows leads: one that others may write into, or another
// user's, refuses what lies below it, however far below and however the folders there are
// owned.
TEST_F(TrustTest, EachFolderOnTheWayBelowTheDataFolderIsJudged) {
    const std::string data = folderIn(dir, "data", 0, 0755);
    folderIn(dir, "data/open", 0, 0777);
    folderIn(dir, "data/open/inner", 0, 0755);
    folderIn(dir, "data/theirs", kDaemon, 0755);
    folderIn(dir, "data/theirs/inner", 0, 0755);
    folderIn(dir, "data/fine", 0, 0755);
    folderIn(dir, "data/fine/inner", 0, 0755);
    const std::string elsewhere = folderIn(dir, "elsewhere", 0, 0755);
    folderIn(dir, "elsewhere/inner", 0, 0755);
    const std::string openElsewhere = folderIn(dir, "open-elsewhere", 0, 0777);
    for (const std::string& folder :
         {data + "/open", data + "/open/inner", data + "/theirs", data + "/theirs/inner", data + "/fine",
          data + "/fine/inner", elsewhere, elsewhere + "/inner", openElsewhere})
        fileAt(folder + "/clip.txt", "clip", 0, 0644);
    linkAt(data + "/linked", elsewhere, 0);
    linkAt(data + "/linked-open", openElsewhere, 0);
    linkAt(data + "/daemons-link", elsewhere, kDaemon);
    ScopedDataRoot root(data);
    ASSERT_TRUE(ofDataFolder()->isTrusted());
    auto notUsed = [&](const std::string& folder, const std::string& why) {
        return "the folder \"" + data + "/" + folder + "\" is not used: " + why;
    };
    const std::string open = "others can write into it (mode 0777)";
    const std::string theirs = "it belongs to another user (daemon, uid 1)";
    struct Case {
        std::string path;
        std::string why; // empty: read
    };
    const Case cases[] = {
        {"fine/clip.txt", ""},
        {"fine/inner/clip.txt", ""},
        {"linked/inner/clip.txt", ""},
        {"open/clip.txt", notUsed("open", open)},
        {"open/inner/clip.txt",
         notUsed("open/inner", "its path leads through \"" + data + "/open\", and " + open)},
        {"theirs/clip.txt", notUsed("theirs", theirs)},
        {"theirs/inner/clip.txt",
         notUsed("theirs/inner", "its path leads through \"" + data + "/theirs\", and " + theirs)},
        {"linked-open/clip.txt", notUsed("linked-open", open)},
        {"daemons-link/inner/clip.txt",
         notUsed("daemons-link/inner",
                 "its path leads through a link of another user (daemon, uid 1), which is not followed")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ofFileContents file = ofReadFile(ofToDataPath(c.path), 1024);
        EXPECT_EQ(file.read, c.why.empty());
        EXPECT_FALSE(file.missing);
        EXPECT_FALSE(file.inUnusedDataFolder) << "a refusal below a used data folder is said";
        EXPECT_EQ(file.why, c.why);
        const std::string saved = c.path.substr(0, c.path.rfind('/')) + "/new.txt";
        std::string why;
        EXPECT_EQ(ofBufferToFile(ofToDataPath(saved), ofBuffer("saved"), &why), c.why.empty());
        EXPECT_EQ(why, c.why);
    }
    EXPECT_FALSE(fs::exists(data + "/open/inner/new.txt"));
    EXPECT_FALSE(fs::exists(data + "/theirs/inner/new.txt"));
    EXPECT_TRUE(fs::exists(elsewhere + "/inner/new.txt"));
}

// As nobody, in a data folder of its own: a folder of root's below it is taken, one of daemon's
// refuses what lies below it.
TEST_F(TrustTest, AnotherUserJudgesTheFoldersBelowItsDataFolderTheSameWay) {
    const std::string data = folderIn(dir, "data", kNobody, 0755);
    folderIn(dir, "data/roots", 0, 0755);
    folderIn(dir, "data/daemons", kDaemon, 0755);
    folderIn(dir, "data/daemons/inner", kNobody, 0755);
    fileAt(data + "/roots/clip.txt", "root's", kNobody, 0644);
    fileAt(data + "/daemons/inner/clip.txt", "planted", kNobody, 0644);
    test::FaultedSave run = test::asAnotherUser([&] {
        ScopedDataRoot root(data);
        return ofReadFile(ofToDataPath("roots/clip.txt"), 1024).read &&
               ofReadFile(ofToDataPath("daemons/inner/clip.txt"), 1024).why ==
                   "the folder \"" + data + "/daemons/inner\" is not used: its path leads through \"" + data +
                       "/daemons\", and it belongs to another user (daemon, uid 1)";
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result);
}

// A stream's file made anew is writable by its owner alone whatever the umask, as a saved one is.
TEST_F(TrustTest, AStreamsNewFileIsWritableByItsOwnerAloneWhateverTheUmask) {
    const std::string folder = folderIn(dir, "out", 0, 0755);
    const mode_t previous = ::umask(0);
    std::string why;
    const int fd = TrustedFolder(folder).openOutput("truth.csv", why);
    ::umask(previous);
    ASSERT_GE(fd, 0) << why;
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/truth.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// [SECTION] Making a folder's path

// What the walk came to, as it found it: nothing depends on a second look at the path.
TEST(MakeFolderPath, SaysWhatTheWalkCameTo) {
    test::TempDir dir;
    dir.write("file", "not a folder");
    fs::create_directory(dir.file("there"));
    fs::create_symlink(dir.file("file"), dir.file("link-to-file"));
    using Outcome = FolderPathMaking::Outcome;
    struct Case {
        std::string path;
        Outcome outcome;
        bool made;
        std::string why;
    };
    const Case cases[] = {
        {dir.file("there"), Outcome::Reached, false, ""},
        {dir.file("new/below"), Outcome::Reached, true, ""},
        {dir.file("file"), Outcome::NotAFolder, false, "Not a directory"},
        {dir.file("link-to-file"), Outcome::NotAFolder, false, "Not a directory"},
        {dir.file("file/below"), Outcome::Failed, false, "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FolderPathMaking making = makeFolderPath(c.path);
        EXPECT_EQ(int(making.outcome), int(c.outcome));
        EXPECT_EQ(making.made, c.made);
        EXPECT_EQ(making.why, c.why);
    }
    EXPECT_TRUE(fs::is_directory(dir.file("new/below")));
}

TEST_F(TrustTest, MakingAFolderPathStopsAtAnotherUsersLinkAndSaysSo) {
    const std::string rootOnly = folderIn(dir, "root-only", 0, 0700);
    const std::string shared = folderIn(dir, "shared", 0, 01777);
    linkAt(shared + "/q", rootOnly, kDaemon);
    for (const std::string& path : {shared + "/q", shared + "/q/made"}) {
        SCOPED_TRACE(path);
        const FolderPathMaking making = makeFolderPath(path);
        EXPECT_EQ(int(making.outcome), int(FolderPathMaking::Outcome::UntrustedLink));
        EXPECT_FALSE(making.made);
        EXPECT_EQ(making.why,
                  "its path leads through a link of another user (daemon, uid 1), which is not followed");
    }
    EXPECT_EQ(entriesIn(rootOnly), 0u);
}
