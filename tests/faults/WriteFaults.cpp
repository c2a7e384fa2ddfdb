/*
 * Runs a save in a forked child with a fault set up first, and brings back what the save returned,
 * logged and printed. The parent makes the folder read-only before the fork and restores its mode
 * afterwards. The child applies a file-size limit or switches to "nobody", runs the save, and
 * writes a tab-separated report that the parent parses into a FaultedSave.
 */
#include "WriteFaults.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "RunAs.h"

namespace test {

namespace {

namespace fs = std::filesystem;

// Bytes a child may write to any file before each further write fails.
constexpr rlim_t kFileSizeLimit = 64;

// Tabs and line breaks are folded into spaces so each log entry stays one line of tab-separated
// fields in the report.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

// Sets the fault up in the child; "" when it is in place, else why not. `nobody` becomes the
// user "nobody", prepared before the fork.
std::string applyFault(WriteFault fault, const std::function<std::string()>& nobody) {
    if (fault == WriteFault::FileSizeLimit) {
        // Soft and hard limit alike, so the save cannot raise its own limit back.
        rlimit limit{kFileSizeLimit, kFileSizeLimit};
        return setrlimit(RLIMIT_FSIZE, &limit) == 0 ? "" : std::string("setrlimit: ") + std::strerror(errno);
    }
    // Without root the permission bits already bind the child, so nothing needs changing.
    return geteuid() == 0 ? nobody() : "";
}

// In the child: what the save returned and what it logged, a line each.
std::string reportOf(const std::function<bool()>& save) {
    std::ostringstream out;
    // Capturing starts before the save so every line it logs is recorded.
    LogCapture log;
    bool result = save();
    std::fflush(stdout);
    out << "result\t" << (result ? 1 : 0) << '\n';
    for (const LogEntry& e : log.entries())
        out << int(e.level) << '\t' << oneLine(e.module) << '\t' << oneLine(e.message) << '\n';
    return out.str();
}

void parseReport(const std::string& text, FaultedSave& run) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string first, second, third;
        std::getline(fields, first, '\t');
        std::getline(fields, second, '\t');
        std::getline(fields, third);
        // A "result" line marks that the save actually ran; every other line is level, module and
        // message.
        if (first == "result") {
            run.ran = true;
            run.result = second == "1";
        } else {
            run.log.push_back({ofLogLevel(std::stoi(first)), second, third});
        }
    }
}

// Runs `work` in a forked child after `prepare`, with SIGXFSZ ignored (as the program itself
// does); what it returned, logged and printed.
FaultedSave saveInChild(const std::function<std::string()>& prepare, const std::function<bool()>& work) {
    const InChild child = runInChild(
        [&] {
            // Ignored, a write past the limit fails with EFBIG instead of killing the child.
            std::signal(SIGXFSZ, SIG_IGN);
            return prepare();
        },
        [&] { return reportOf(work); }, true);
    FaultedSave run;
    run.printed = child.printed;
    run.problem = child.problem;
    // When the setup failed, ran stays false and problem carries the child's reason.
    if (child.ran)
        parseReport(child.said, run);
    return run;
}

} // namespace

FaultedSave saveUnder(WriteFault fault, const std::string& folder, const std::function<bool()>& save) {
    struct stat before {};
    // The mode is recorded first so it can be put back once the child has finished.
    stat(folder.c_str(), &before);
    if (fault == WriteFault::ReadOnlyFolder)
        chmod(folder.c_str(), 0555);
    const std::function<std::string()> nobody = becoming(kNobody);
    FaultedSave run = saveInChild([&] { return applyFault(fault, nobody); }, save);
    // Only the permission bits are restored.
    chmod(folder.c_str(), before.st_mode & 07777);
    return run;
}

FaultedSave asAnotherUser(const std::function<bool()>& work) {
    const std::function<std::string()> nobody = becoming(kNobody);
    return saveInChild([&] { return geteuid() == 0 ? nobody() : "not root: cannot act as another user"; },
                       work);
}

std::vector<std::pair<std::string, std::string>> folderContents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    // Sorted by name so snapshots compare equal whatever order the directory lists them in.
    std::sort(files.begin(), files.end());
    return files;
}

const char* faultName(WriteFault fault) {
    return fault == WriteFault::FileSizeLimit ? "a write fails (file-size limit)" : "the folder is read-only";
}

} // namespace test
