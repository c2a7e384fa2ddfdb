// Where temporary folders go: into $TMPDIR only when no other user can change what is in it,
// else into /tmp. The test harness (TempDir, which the tests and tactilon-soak make their
// folders with) and the scripts (scripts/temp-folder.sh, which sets the TMPDIR of mktemp,
// xvfb-run and the tests) are held to the same table, each case as the user it names: root, or
// another user (daemon), since root passes every permission check.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "RunAs.h"
#include "TempDir.h"

namespace fs = std::filesystem;

namespace {

// TMPDIR set for the life of the object, then as it was.
class TmpdirSetting {
public:
    explicit TmpdirSetting(const std::string& value) {
        if (const char* old = std::getenv("TMPDIR"))
            before = old;
        ::setenv("TMPDIR", value.c_str(), 1);
    }
    ~TmpdirSetting() {
        if (before)
            ::setenv("TMPDIR", before->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> before;
};

// The folder that a TempDir made with this TMPDIR lies in.
std::string harnessBase(const std::string& tmpdir) {
    TmpdirSetting setting(tmpdir);
    try {
        test::TempDir made;
        return fs::path(made.path()).parent_path().string();
    } catch (const std::exception& e) {
        return std::string("refused: ") + e.what();
    }
}

// The TMPDIR that the scripts' helper leaves for what they start, with this TMPDIR.
std::string scriptBase(const std::string& helper, const std::string& tmpdir) {
    TmpdirSetting setting(tmpdir);
    const std::string command = "sh -c '. \"$0\" 2>/dev/null && printf %s \"$TMPDIR\"' '" + helper + "'";
    FILE* shell = ::popen(command.c_str(), "r");
    if (!shell)
        return "no shell";
    std::string said;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;)
        said.append(buffer, n);
    const int status = ::pclose(shell);
    return status == 0 ? said : "refused, status " + std::to_string(status);
}

class TemporaryFolders : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "only root can give folders to other users and become one";
        // Other users may enter it, and no one but root can change it.
        ASSERT_EQ(::chmod(place.path().c_str(), 0755), 0);
        helper = place.file("temp-folder.sh");
        fs::copy_file(std::string(TACTILON_SOURCE_DIR) + "/scripts/temp-folder.sh", helper);
        ASSERT_EQ(::chmod(helper.c_str(), 0644), 0);
    }
    // A folder of that owner and mode; its path.
    std::string folder(const std::string& name, mode_t mode, uid_t owner = 0) {
        const std::string path = place.file(name);
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        EXPECT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
        EXPECT_EQ(::chmod(path.c_str(), mode), 0) << path;
        return path;
    }

    test::TempDir place;
    std::string helper;
};

} // namespace

TEST_F(TemporaryFolders, ATmpdirIsTakenOnlyWhenNoOtherUserCanChangeIt) {
    const std::string own = folder("own", 0700);
    const std::string link = place.file("link");
    ASSERT_EQ(::symlink(own.c_str(), link.c_str()), 0);
    folder("open", 0777);
    folder("sticky", 01777);
    const std::string inOpen = folder("open/inner", 0700);
    const std::string inSticky = folder("sticky/inner", 0700);
    struct Case {
        const char* what;
        uid_t user;
        std::string tmpdir;
        std::string base; // where the folders go
    } cases[] = {
        {"root's own folder", 0, own, own},
        {"a link of root's to it: the folder it leads to", 0, link, own},
        {"writable by all", 0, place.file("open"), "/tmp"},
        {"writable by all and sticky", 0, place.file("sticky"), "/tmp"},
        {"writable by its group", 0, folder("group", 0770), "/tmp"},
        {"another user's", 0, folder("daemons", 0700, test::kDaemon), "/tmp"},
        {"another user's that all may read", 0, folder("daemons-open", 0755, test::kDaemon), "/tmp"},
        {"root's own in a folder all may write", 0, inOpen, "/tmp"},
        {"root's own in a sticky folder all may write", 0, inSticky, inSticky},
        {"/tmp itself", 0, "/tmp", "/tmp"},
        {"daemon's own, as daemon", test::kDaemon, folder("daemon-own", 0700, test::kDaemon),
         place.file("daemon-own")},
        {"nobody's, as daemon", test::kDaemon, folder("nobodys", 0755, test::kNobody), "/tmp"},
        {"writable by its group, as daemon", test::kDaemon, folder("daemon-group", 0770, test::kDaemon),
         "/tmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": TMPDIR=" + c.tmpdir);
        if (c.user == 0) {
            EXPECT_EQ(harnessBase(c.tmpdir), c.base) << "the harness";
            EXPECT_EQ(scriptBase(helper, c.tmpdir), c.base) << "the scripts";
            continue;
        }
        const test::AsUser harness = test::runAs(c.user, [&] { return harnessBase(c.tmpdir); });
        ASSERT_TRUE(harness.ran) << harness.said;
        EXPECT_EQ(harness.said, c.base) << "the harness";
        const test::AsUser scripts = test::runAs(c.user, [&] { return scriptBase(helper, c.tmpdir); });
        ASSERT_TRUE(scripts.ran) << scripts.said;
        EXPECT_EQ(scripts.said, c.base) << "the scripts";
    }
}

// A TMPDIR that is no folder is a mistake to put right, not a place to pass over.
TEST_F(TemporaryFolders, ATmpdirThatIsNoFolderIsRefused) {
    std::FILE* file = std::fopen(place.file("file").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    for (const std::string& tmpdir : {place.file("missing"), place.file("file")}) {
        EXPECT_EQ(
            harnessBase(tmpdir).rfind("refused: cannot make a temporary folder: the folder for them (TMPDIR) "
                                      "is not usable: ",
                                      0),
            0u)
            << tmpdir;
        EXPECT_EQ(scriptBase(helper, tmpdir).rfind("refused, status ", 0), 0u) << tmpdir;
    }
}
