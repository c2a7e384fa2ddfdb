// What the toolkit reads and how it replaces a file: regular files only, within a limit;
// a save that no planted link can redirect, that keeps the replaced file's mode and gives the
// new file to no one else, and that clears what earlier saves cut short left behind. The cases
// of another user run in a child that becomes "nobody" (WriteFaults.h): the test runs as
// root, which passes every permission check. Whose folders and files are trusted is in
// test_trusted_folder.cpp.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "FileModes.h"
#include "SpecialFiles.h"
#include "TestSupport.h"
#include "TestUsers.h"
#include "WriteFaults.h"
#include "ofFileUtils.h"

namespace {

namespace fs = std::filesystem;

using test::modeOf;
using test::ScopedUmask;

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

bool isLink(const std::string& path) {
    return fs::is_symlink(fs::symlink_status(path));
}

class FileTest : public ::testing::Test {
protected:
    // A folder that another user may look into, but not write into.
    void openToOthers() { ::chmod(dir.path().c_str(), 0755); }
    void requireRoot() {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as another user needs root";
    }

    test::TempDir dir;
    test::TempDir elsewhere; // where a planted link points
};

} // namespace

// [SECTION] Reading

TEST_F(FileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    dir.write("file", "abc");
    dir.write("full", std::string(1024, 'x'));
    dir.write("big", std::string(1025, 'x'));
    fs::create_symlink(dir.file("file"), dir.file("link"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    struct Case {
        std::string name;
        bool read;
        bool missing;
        std::string why;
        std::string text;
    };
    std::vector<Case> cases = {
        {"file", true, false, "", "abc"},
        {"link", true, false, "", "abc"},
        {"full", true, false, "", std::string(1024, 'x')},
        {"big", false, false, "bigger than the limit of 1 KiB", ""},
        {"missing", false, true, "no such file", ""},
        {"dangling", false, true, "no such file", ""},
        {"missing/below", false, true, "no such file", ""},
        {"file/below", false, true, "no such file", ""},
    };
    for (const test::SpecialFile& special : test::specialFiles()) {
        ASSERT_TRUE(special.make(dir.file(special.name))) << special.what;
        cases.push_back({special.name, false, false, special.why, ""});
    }
    for (const Case& c : cases) {
        test::FifoWaitBreaker breaker(dir.file(c.name));
        const ofFileContents file = ofReadFile(dir.file(c.name), 1024);
        EXPECT_FALSE(breaker.hadToBreak()) << c.name;
        EXPECT_EQ(file.read, c.read) << c.name;
        EXPECT_EQ(file.missing, c.missing) << c.name;
        EXPECT_EQ(file.why, c.why) << c.name;
        EXPECT_EQ(file.buffer.getText(), c.text) << c.name;
        EXPECT_EQ(ofBufferFromFile(dir.file(c.name), 1024).getText(), c.text) << c.name;
    }
}

TEST_F(FileTest, AFileThatOnlyItsOwnerMayReadIsRefusedToAnotherUser) {
    requireRoot();
    dir.write("private", "secret");
    ::chmod(dir.file("private").c_str(), 0600);
    openToOthers();
    test::FaultedSave run = test::asAnotherUser([&] {
        ofFileContents file = ofReadFile(dir.file("private"), 1024);
        return !file.read && !file.missing && file.why == "no permission to read it";
    });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_TRUE(run.result) << "refused for want of permission, and said so";
}

TEST(FileSizeText, LimitsAreStatedInTheirUnit) {
    EXPECT_EQ(ofFileSizeText(size_t(4) << 20), "4 MiB");
    EXPECT_EQ(ofFileSizeText(size_t(64) << 10), "64 KiB");
    EXPECT_EQ(ofFileSizeText(1000), "1000 bytes");
}

// [SECTION] Links

// A link at the name this process's save would once have used is neither written through
// nor removed: saves make no links. (Another user cannot plant one: a folder that others may
// write into is not used at all, see test_trusted_folder.cpp.)
TEST_F(FileTest, ALinkAtATemporaryNameRedirectsNothing) {
    elsewhere.write("victim.txt", "untouched");
    dir.write("settings.xml", "old");
    const std::string victim = elsewhere.file("victim.txt");
    const std::string guessed = dir.file("settings.xml.tmp" + std::to_string(::getpid()));
    ASSERT_EQ(::symlink(victim.c_str(), guessed.c_str()), 0);

    std::string why;
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("new text"), &why)) << why;
    EXPECT_EQ(elsewhere.read("victim.txt"), "untouched");
    EXPECT_FALSE(isLink(dir.file("settings.xml")));
    EXPECT_EQ(dir.read("settings.xml"), "new text");
    EXPECT_TRUE(isLink(guessed));
}

// A link or a folder planted at the very name a save is about to make: the save takes
// another name and writes only its own file.
TEST_F(FileTest, WhatIsPlantedAtTheNameASaveMakesReceivesNothing) {
    elsewhere.write("victim.txt", "untouched");
    const std::string victim = elsewhere.file("victim.txt");
    const std::string planted = dir.file("settings.xml.tmp-aaaaaaaaaaaa");
    dir.write("settings.xml", "old");
    struct Plant {
        const char* what;
        std::function<bool()> make;
    };
    const Plant plants[] = {
        {"a link to another file", [&] { return ::symlink(victim.c_str(), planted.c_str()) == 0; }},
        {"a dangling link", [&] { return ::symlink((victim + ".new").c_str(), planted.c_str()) == 0; }},
        {"a folder", [&] { return ::mkdir(planted.c_str(), 0700) == 0; }},
    };
    for (const Plant& plant : plants) {
        SCOPED_TRACE(plant.what);
        int calls = 0;
        // The first name drawn is planted after the clean-up has run, just before the save
        // makes its file; the second is free.
        of::priv::temporarySuffixSource = [&] {
            if (calls++ > 0)
                return std::string("bbbbbbbbbbbb");
            EXPECT_TRUE(plant.make());
            return std::string("aaaaaaaaaaaa");
        };
        std::string why;
        const bool saved = ofBufferToFile(dir.file("settings.xml"), ofBuffer("new text"), &why);
        of::priv::temporarySuffixSource = nullptr;
        ASSERT_TRUE(saved) << why;
        EXPECT_EQ(calls, 2);
        EXPECT_EQ(elsewhere.read("victim.txt"), "untouched");
        EXPECT_FALSE(fs::exists(victim + ".new"));
        EXPECT_FALSE(isLink(dir.file("settings.xml")));
        EXPECT_EQ(dir.read("settings.xml"), "new text");
        EXPECT_TRUE(fs::exists(fs::symlink_status(planted))) << "what was planted is left where it is";
        fs::remove(planted);
    }
}

// The name saves of earlier versions made, "<name>.tmp" and the process number, is no
// longer used: what another user put there is not in the save's way.
TEST_F(FileTest, TheNameOfAnEarlierVersionsTemporaryFileIsNotInTheWay) {
    dir.write("settings.xml", "old");
    const std::string guessed = dir.file("settings.xml.tmp" + std::to_string(::getpid()));
    ASSERT_EQ(::mkdir(guessed.c_str(), 0700), 0); // a folder: the clean-up leaves it alone
    std::string why;
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("new text"), &why)) << why;
    EXPECT_EQ(dir.read("settings.xml"), "new text");
    EXPECT_TRUE(fs::is_directory(guessed));
}

TEST_F(FileTest, ALinkAtTheFileIsReplacedAndWhatItPointsToIsLeftAsItWas) {
    elsewhere.write("target.xml", "the operator's other file");
    ::chmod(elsewhere.file("target.xml").c_str(), 0640);
    fs::create_symlink(elsewhere.file("target.xml"), dir.file("settings.xml"));
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("new text")));
    EXPECT_EQ(elsewhere.read("target.xml"), "the operator's other file");
    EXPECT_FALSE(isLink(dir.file("settings.xml")));
    EXPECT_EQ(dir.read("settings.xml"), "new text");
    EXPECT_EQ(modeOf(dir.file("settings.xml")), 0640u) << "the mode of the file the link pointed to";
}

// [SECTION] Modes and owners

// A replaced file keeps its bits, less any that would let its group or others write it (such a
// file is not read); a new one is writable by its owner alone whatever the umask, as a folder
// made anew is.
TEST_F(FileTest, AReplacedFileKeepsItsModeAndANewOneIsWritableByItsOwnerAlone) {
    const std::pair<mode_t, mode_t> kept[] = {{0600, 0600}, {0640, 0640}, {0444, 0444}, {0755, 0755},
                                              {0664, 0644}, {0620, 0600}, {0646, 0644}, {0666, 0644}};
    for (const auto& [mode, saved] : kept) {
        SCOPED_TRACE(mode);
        dir.write("kinect2.xml", "old");
        ::chmod(dir.file("kinect2.xml").c_str(), mode);
        ScopedUmask mask(022);
        std::string why;
        ASSERT_TRUE(ofBufferToFile(dir.file("kinect2.xml"), ofBuffer("new"), &why)) << why;
        EXPECT_EQ(modeOf(dir.file("kinect2.xml")), saved);
        EXPECT_EQ(dir.read("kinect2.xml"), "new");
    }
    const std::pair<mode_t, mode_t> made[] = {{022, 0644}, {077, 0600}, {002, 0644}, {0, 0644}, {027, 0640}};
    for (const auto& [mask, mode] : made) {
        SCOPED_TRACE(mask);
        fs::remove(dir.file("new.xml"));
        ScopedUmask scoped(mask);
        ASSERT_TRUE(ofBufferToFile(dir.file("new.xml"), ofBuffer("new")));
        EXPECT_EQ(modeOf(dir.file("new.xml")), mode);
    }
}

// While a save's temporary file is there, it is its owner's alone, whatever the umask and the
// mode it will have: another user watching the folder can neither open it nor so hold it
// locked (which kept saves from taking it and the clean-up from removing it). It gets its
// final mode only once it is whole, and has it after the rename.
TEST_F(FileTest, ASavesTemporaryFileIsItsOwnersAloneUntilItIsRenamed) {
    requireRoot();
    openToOthers();
    ScopedUmask mask(0);
    dir.write("readable.xml", "old");
    ::chmod(dir.file("readable.xml").c_str(), 0644);
    const ofFileContents copied = ofReadFile(dir.file("readable.xml"), 1024);
    ASSERT_TRUE(copied.read) << copied.why;
    struct Case {
        const char* what;
        std::function<bool(std::string&)> save;
        std::string file;
        mode_t mode;
    };
    const Case cases[] = {
        {"a first save",
         [&](std::string& why) { return ofBufferToFile(dir.file("new.xml"), ofBuffer("new"), &why); },
         "new.xml", 0644},
        {"a save over a file",
         [&](std::string& why) { return ofBufferToFile(dir.file("readable.xml"), ofBuffer("newer"), &why); },
         "readable.xml", 0644},
        {"a copy",
         [&](std::string& why) { return ofCopyToFile(dir.file("readable.xml.bak"), copied, &why); },
         "readable.xml.bak", 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string temp;
        mode_t whileThere = 0;
        test::FaultedSave other;
        of::priv::temporaryMadeHook = [&](const std::string& name) {
            temp = name;
            whileThere = modeOf(dir.file(name));
            other = test::asAnotherUser([&] {
                const int fd = ::open(dir.file(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                return fd >= 0;
            });
        };
        std::string why;
        const bool saved = c.save(why);
        of::priv::temporaryMadeHook = nullptr;
        ASSERT_TRUE(saved) << why;
        ASSERT_FALSE(temp.empty()) << "the save made no temporary file";
        EXPECT_EQ(whileThere, 0600u);
        ASSERT_TRUE(other.ran) << other.problem;
        EXPECT_FALSE(other.result) << "another user opened the temporary file";
        EXPECT_FALSE(fs::exists(dir.file(temp)));
        EXPECT_EQ(modeOf(dir.file(c.file)), c.mode);
    }
    test::FaultedSave writer = test::asAnotherUser([&] {
        const int fd = ::open(dir.file("new.xml").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        return fd >= 0;
    });
    ASSERT_TRUE(writer.ran) << writer.problem;
    EXPECT_FALSE(writer.result) << "another user may write a file made under a umask of 000";
}

TEST_F(FileTest, AFileOnlyItsOwnerMayReadStaysSoAfterASave) {
    requireRoot();
    dir.write("settings.xml", "secret");
    ::chmod(dir.file("settings.xml").c_str(), 0600);
    openToOthers();
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("still secret")));
    test::FaultedSave run = test::asAnotherUser([&] { return ofReadFile(dir.file("settings.xml"), 1024).read; });
    ASSERT_TRUE(run.ran) << run.problem;
    EXPECT_FALSE(run.result) << "another user cannot read it";
}

TEST_F(FileTest, ACopyTakesTheModeOfWhatWasReadNotTheOneOfTheFileItReplaces) {
    dir.write("settings.xml", "secret");
    ::chmod(dir.file("settings.xml").c_str(), 0600);
    dir.write("settings.xml.bak", "an older backup");
    ::chmod(dir.file("settings.xml.bak").c_str(), 0644);
    const ofFileContents original = ofReadFile(dir.file("settings.xml"), 1024);
    ASSERT_TRUE(original.read) << original.why;
    EXPECT_EQ(original.mode, 0600u);
    std::string why;
    ASSERT_TRUE(ofCopyToFile(dir.file("settings.xml.bak"), original, &why)) << why;
    EXPECT_EQ(modeOf(dir.file("settings.xml.bak")), 0600u);
    EXPECT_EQ(dir.read("settings.xml.bak"), "secret");
}

// A save of a buffer and the save of a copy have names of their own: a copy handed to the
// buffer's save (which would give a backup a new file's bits) does not compile, and neither
// does a bare buffer handed to the copy's save (which has no bits to keep).
template <typename What> constexpr bool savesAsBuffer = requires(const What& what) {
    ofBufferToFile(std::string(), what, nullptr);
};
template <typename What> constexpr bool savesAsCopy = requires(const What& what) {
    ofCopyToFile(std::string(), what, nullptr);
};
static_assert(savesAsBuffer<ofBuffer> && !savesAsBuffer<ofFileContents>);
static_assert(savesAsCopy<ofFileContents> && !savesAsCopy<ofBuffer>);

// The name of what was read is swapped for a file everyone may read before its copy is
// made: the copy still takes the mode of what was read, and so the secret stays its owner's.
TEST_F(FileTest, ACopysModeIsThatOfWhatWasReadNotOfWhatTheNameLeadsToLater) {
    dir.write("settings.xml", "secret");
    ::chmod(dir.file("settings.xml").c_str(), 0600);
    const ofFileContents original = ofReadFile(dir.file("settings.xml"), 1024);
    ASSERT_TRUE(original.read) << original.why;
    dir.write("swapped", "anyone's");
    ::chmod(dir.file("swapped").c_str(), 0644);
    ASSERT_EQ(::rename(dir.file("swapped").c_str(), dir.file("settings.xml").c_str()), 0);
    std::string why;
    ASSERT_TRUE(ofCopyToFile(dir.file("settings.xml.bak"), original, &why)) << why;
    EXPECT_EQ(dir.read("settings.xml.bak"), "secret");
    EXPECT_EQ(modeOf(dir.file("settings.xml.bak")), 0600u);
}

// A file of another user in the place of the file, also one that is a second name of a file
// elsewhere: the save replaces the name with a file of the running user, with the usual bits
// (0666 less the umask), and takes neither the owner nor the bits of that user's file (0666,
// as one planted there would have).
TEST_F(FileTest, ASavedFileIsTheRunningUsersAndTakesNothingOfAnotherUsersFile) {
    requireRoot();
    ScopedUmask mask(022);
    elsewhere.write("theirs.xml", "their file");
    const std::string theirs = elsewhere.file("theirs.xml");
    struct Case {
        const char* what;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        {"their file", [&] { dir.write("settings.xml", "planted"); return true; }},
        {"a second name of their file", [&] { return ::link(theirs.c_str(), dir.file("settings.xml").c_str()) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.plant());
        ASSERT_EQ(::chown(dir.file("settings.xml").c_str(), test::kNobody, test::kNobody), 0);
        ::chmod(dir.file("settings.xml").c_str(), 0666);
        std::string why;
        ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("root's settings"), &why)) << why;
        struct stat st {};
        ASSERT_EQ(::lstat(dir.file("settings.xml").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_nlink, 1u);
        EXPECT_EQ(dir.read("settings.xml"), "root's settings");
        fs::remove(dir.file("settings.xml"));
    }
    EXPECT_EQ(elsewhere.read("theirs.xml"), "their file");
}

// A link in the place of the file hands on nothing of a file of another user it points to:
// the save over it is root's, with the usual bits.
TEST_F(FileTest, ALinkToAFileOfAnotherUserHandsOnNeitherItsModeNorItsOwner) {
    requireRoot();
    ScopedUmask mask(022);
    elsewhere.write("theirs.xml", "their file");
    ASSERT_EQ(::chown(elsewhere.file("theirs.xml").c_str(), test::kNobody, test::kNobody), 0);
    ::chmod(elsewhere.file("theirs.xml").c_str(), 0666);
    fs::create_symlink(elsewhere.file("theirs.xml"), dir.file("settings.xml"));
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("root's settings")));
    struct stat st {};
    ASSERT_EQ(::lstat(dir.file("settings.xml").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(elsewhere.read("theirs.xml"), "their file");
}

// [SECTION] What is not replaced, and what is cleared away

TEST_F(FileTest, WhatIsNotARegularFileIsNotReplaced) {
    for (const test::SpecialFile& special : test::specialFiles()) {
        SCOPED_TRACE(special.what);
        const std::string path = dir.file("settings.xml");
        ASSERT_TRUE(special.make(path));
        std::string why;
        test::FifoWaitBreaker breaker(path);
        const bool written = ofBufferToFile(path, ofBuffer("new"), &why);
        EXPECT_FALSE(breaker.hadToBreak());
        if (special.what == "a link to /dev/zero") {
            // A link is replaced, never written through.
            EXPECT_TRUE(written) << why;
            EXPECT_EQ(dir.read("settings.xml"), "new");
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(why, "cannot replace it: " + special.why);
        }
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"settings.xml"}) << "nothing left beside it";
        test::removeSpecialFile(path);
    }
}

TEST_F(FileTest, ASaveRemovesWhatCutShortSavesOfTheSameFileLeftAndNothingElse) {
    elsewhere.write("victim.txt", "untouched");
    const std::set<std::string> leftovers = {"settings.xml.tmp6904", "settings.xml.tmp1",
                                             "settings.xml.tmp-0123456789ab", "settings.xml.tmp-fedcba987654"};
    const std::set<std::string> others = {"settings.xml",          "settings.xml.bak",     "settings.xml.tmp",
                                          "settings.xml.tmpx",     "settings.xml.tmp12a",  "settings.xml.tmp-12",
                                          "settings.xml.tmp-0123456789AB", "kinect2.xml.tmp7308", "notes.tmp6904",
                                          "settings.xml.tmp-0123456789abc"};
    for (const std::string& name : leftovers)
        dir.write(name, "half a save");
    for (const std::string& name : others)
        dir.write(name, "keep");
    // Of the names of saves, a link and a folder are no save's: saves make regular files.
    fs::create_symlink(elsewhere.file("victim.txt"), dir.file("settings.xml.tmp42"));
    fs::create_directory(dir.file("settings.xml.tmp77"));
    // A save that is under way holds its file locked.
    dir.write("settings.xml.tmp-aaaaaaaaaaaa", "a save under way");
    int held = ::open(dir.file("settings.xml.tmp-aaaaaaaaaaaa").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    test::LogCapture log;
    ASSERT_TRUE(ofBufferToFile(dir.file("settings.xml"), ofBuffer("new")));
    ::close(held);

    std::set<std::string> expected = others;
    expected.insert({"settings.xml.tmp42", "settings.xml.tmp77", "settings.xml.tmp-aaaaaaaaaaaa"});
    EXPECT_EQ(namesIn(dir.path()), expected);
    EXPECT_EQ(elsewhere.read("victim.txt"), "untouched");
    EXPECT_EQ(dir.read("settings.xml"), "new");
    ASSERT_EQ(log.count(OF_LOG_NOTICE, "ofFile"), 1u) << "one line for the save";
    // The first three of the names in their order, and how many more.
    EXPECT_TRUE(log.contains(OF_LOG_NOTICE, "ofFile",
                             "removed 4 files left by saves of \"" + dir.path() +
                                 "/settings.xml\" that were cut short (\"settings.xml.tmp-0123456789ab\", "
                                 "\"settings.xml.tmp-fedcba987654\", \"settings.xml.tmp1\" and 1 more)"))
        << log.entries()[0].message;
}

// However many leftovers a save removes, it says so in one line.
TEST_F(FileTest, ASaveSaysWhatItRemovedInOneLine) {
    constexpr int planted = 500;
    for (int i = 0; i < planted; ++i)
        dir.write("kinect2.xml.tmp" + std::to_string(100000 + i), "half a save");
    test::LogCapture log;
    ASSERT_TRUE(ofBufferToFile(dir.file("kinect2.xml"), ofBuffer("new")));
    ASSERT_TRUE(ofBufferToFile(dir.file("kinect2.xml"), ofBuffer("newer")));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"kinect2.xml"});
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "removed 500 files left by saves of \"" + dir.path() +
                                            "/kinect2.xml\" that were cut short (\"kinect2.xml.tmp100000\", "
                                            "\"kinect2.xml.tmp100001\", \"kinect2.xml.tmp100002\" and 497 more)");
}

// Names of leftovers in the place of what is no save's: another user's regular file, a second
// name of it, FIFOs, a link to the running user's own file. Only the regular file of the
// running user goes.
TEST_F(FileTest, OnlyRegularFilesOfTheRunningUserAreRemovedAsLeftovers) {
    requireRoot();
    elsewhere.write("theirs", "their file");
    ASSERT_EQ(::chown(elsewhere.file("theirs").c_str(), test::kNobody, test::kNobody), 0);
    dir.write("mine", "root's file");
    dir.write("w2c.txt.tmp1", "their half save");
    ASSERT_EQ(::chown(dir.file("w2c.txt.tmp1").c_str(), test::kNobody, test::kNobody), 0);
    ASSERT_EQ(::link(elsewhere.file("theirs").c_str(), dir.file("w2c.txt.tmp2").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("w2c.txt.tmp3").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.file("w2c.txt.tmp4").c_str(), 0600), 0);
    ASSERT_EQ(::chown(dir.file("w2c.txt.tmp4").c_str(), test::kNobody, test::kNobody), 0);
    fs::create_symlink(dir.file("mine"), dir.file("w2c.txt.tmp5"));
    dir.write("w2c.txt.tmp6", "root's half save");
    std::set<std::string> kept = namesIn(dir.path());
    kept.erase("w2c.txt.tmp6");
    kept.insert("w2c.txt");

    test::FifoWaitBreaker breaker3(dir.file("w2c.txt.tmp3")), breaker4(dir.file("w2c.txt.tmp4"));
    test::LogCapture log;
    ASSERT_TRUE(ofBufferToFile(dir.file("w2c.txt"), ofBuffer("matrix")));
    EXPECT_FALSE(breaker3.hadToBreak() || breaker4.hadToBreak());
    EXPECT_EQ(namesIn(dir.path()), kept);
    EXPECT_EQ(elsewhere.read("theirs"), "their file");
    EXPECT_EQ(dir.read("mine"), "root's file");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message,
              "removed \"" + dir.path() + "/w2c.txt.tmp6\", left by a save that was cut short");
}

// The moment the race between two saves lies in: one save has made its temporary file and
// not yet locked it; the other's clean-up takes the file for a leftover. The clean-up holds
// it locked until it is removed, so the save that made it, locking it only now, finds it
// taken (and draws another name) instead of writing into a file that is then removed.
TEST_F(FileTest, ALeftoverStaysLockedUntilItIsRemoved) {
    const std::string made = "settings.xml.tmp-0123456789ab";
    dir.write(made, "a save under way, not yet locked");
    int lockedInTheMoment = -1;
    bool stillThere = false;
    of::priv::leftoverRemovalHook = [&](const std::string& name) {
        if (name != made)
            return;
        const int fd = ::open(dir.file(name).c_str(), O_RDONLY | O_CLOEXEC);
        stillThere = fd >= 0;
        lockedInTheMoment = fd >= 0 ? ::flock(fd, LOCK_EX | LOCK_NB) : -1;
        if (fd >= 0)
            ::close(fd);
    };
    std::string why;
    const bool saved = ofBufferToFile(dir.file("settings.xml"), ofBuffer("new"), &why);
    of::priv::leftoverRemovalHook = nullptr;
    ASSERT_TRUE(saved) << why;
    ASSERT_TRUE(stillThere) << "the clean-up came to the file";
    EXPECT_NE(lockedInTheMoment, 0) << "the other save could lock the file the clean-up was removing";
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"settings.xml"});
}

TEST_F(FileTest, SavesInARowLeaveOnlyTheirFile) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ofBufferToFile(dir.file("w2c.txt"), ofBuffer("matrix " + std::to_string(i))));
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"w2c.txt"});
    EXPECT_EQ(dir.read("w2c.txt"), "matrix 2");
}

// Two processes saving the same file over and over: neither's clean-up takes the other's
// file in the making for a leftover of a save cut short.
TEST_F(FileTest, SavesOfTwoProcessesAtOnceAllSucceed) {
    const std::string path = dir.file("settings.xml");
    constexpr int saves = 1500;
    auto saveAll = [&](const char* text) {
        int failed = 0;
        for (int i = 0; i < saves; ++i)
            failed += ofBufferToFile(path, ofBuffer(text)) ? 0 : 1;
        return failed;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(saveAll("the child's") == 0 ? 0 : 1);
    const int failedHere = saveAll("the parent's");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(failedHere, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other process failed";
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"settings.xml"});
}
