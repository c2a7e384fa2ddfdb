#pragma once
// What the fuzz targets share: a broken promise ends the run with the reason (libFuzzer then
// keeps the input that broke it), a scratch folder of the process's own, and whole-file reads
// and writes. No target judges wall time: a promise about time is judged by a clock of the
// target's own, and the work of one input is bounded by what the target feeds, so that a
// loaded machine (or a stopped process) slows a run down without breaking one. What a target
// makes outside the process (its scratch folder, a shared-memory segment) is removed at exit
// and also before a broken promise ends the run, which skips the destructors.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <linux/magic.h>
#include <sstream>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace fuzz {

// Run before a broken promise ends the run.
inline std::vector<std::function<void()>>& cleanups() {
    static std::vector<std::function<void()>> all;
    return all;
}

// Ends the run when a promise is broken; abort() is what libFuzzer reports as a crash.
inline void require(bool holds, const char* promise) {
    if (holds)
        return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    for (auto& cleanup : cleanups())
        cleanup();
    std::abort();
}

// Where the scratch folder goes: the system's temporary folder when it is a tmpfs, else the
// machine's tmpfs of shared memory, else the temporary folder all the same. The readers' saves
// end in fsync, which on a busy disk takes seconds of wall time that a fuzz run has no use for.
inline std::filesystem::path scratchParent() {
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (const std::filesystem::path& candidate : {temporary, std::filesystem::path("/dev/shm")}) {
        struct statfs fs {};
        if (statfs(candidate.c_str(), &fs) == 0 && fs.f_type == TMPFS_MAGIC)
            return candidate;
    }
    return temporary;
}

// A folder on a tmpfs (scratchParent) for this process alone, made once and removed at exit.
// It is made exclusively (mkdtemp, mode 0700): a folder of a name known in advance could be
// another user's, which the readers refuse, and the targets would then test nothing.
inline const std::string& scratchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern = (scratchParent() / "tactilon-fuzz-XXXXXX").string();
            require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
            path = pattern;
            cleanups().push_back([p = path] {
                std::error_code ec;
                std::filesystem::remove_all(p, ec);
            });
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

// The first `maxBytes` of an input: the most a target feeds its reader. A reader's work grows
// with what it reads (in the sanitized build 1 MB of XML elements takes over a second of
// processor time), and the fuzzer's limit on an input is wall time, which must hold on a
// machine with a load of 60.
inline std::string fedInput(const uint8_t* data, size_t size, size_t maxBytes) {
    return std::string(reinterpret_cast<const char*>(data), std::min(size, maxBytes));
}

// For LLVMFuzzerInitialize: the inputs the fuzzer makes (-max_len) are kept to `maxBytes` when
// none or a longer length is asked for, so that no mutation is spent on bytes never fed. The
// last -max_len given is the one the fuzzer takes.
inline void limitInputLength(int* argc, char*** argv, size_t maxBytes) {
    static std::vector<char*> args;
    static std::string limit;
    args.assign(*argv, *argv + *argc);
    const auto given = std::find_if(args.rbegin(), args.rend(),
                                    [](const char* a) { return std::strncmp(a, "-max_len=", 9) == 0; });
    if (given != args.rend() && std::strtoull(*given + 9, nullptr, 10) <= maxBytes)
        return;
    limit = "-max_len=" + std::to_string(maxBytes);
    args.push_back(limit.data());
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// The file's bytes; "" when it cannot be read.
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace fuzz
