#pragma once
// Saves of the operator's files under writes that cannot succeed, and what another user can do.
//
// The save runs in a forked child process, so the fault never touches the test process:
// - FileSizeLimit: RLIMIT_FSIZE of 64 bytes, so every write past them fails with EFBIG, half
//   way through a file (SIGXFSZ ignored, as the program itself does);
// - ReadOnlyFolder: the folder's write permission is taken away. Root passes over permission
//   bits, so a child running as root first becomes the user "nobody" (CI runs as root).
// The child (RunAs.h) hands back what the save returned, what it logged and what it printed.
//
//   test::FaultedSave run = test::saveUnder(test::WriteFault::ReadOnlyFolder, dir.path(),
//                                           [&] { return panel.saveSettings(""); });
//   ASSERT_TRUE(run.ran) << run.problem;
//   EXPECT_FALSE(run.result);

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace test {

enum class WriteFault { FileSizeLimit, ReadOnlyFolder };

struct FaultedSave {
    bool ran = false;    // the child set the fault up and ran the save
    std::string problem; // why it did not
    bool result = false; // what the save returned
    std::vector<LogEntry> log;
    std::string printed; // its standard output
};

// `folder` is the data folder the save writes into.
FaultedSave saveUnder(WriteFault fault, const std::string& folder, const std::function<bool()>& save);

// Runs `work` in a forked child as the user "nobody": what another user can do to (or see of)
// the operator's files, where the test itself, as root, would pass every permission check.
// Without root the child cannot change users: `ran` is false and `problem` says so.
FaultedSave asAnotherUser(const std::function<bool()>& work);

// The names and bytes of the files in a folder (not recursive), to compare before and after.
std::vector<std::pair<std::string, std::string>> folderContents(const std::string& folder);

const char* faultName(WriteFault fault);

} // namespace test
