#pragma once
// What the fuzz targets share: a broken promise ends the run with the reason (libFuzzer then
// keeps the input that broke it), a scratch folder of the process's own, and whole-file reads
// and writes. What a target makes outside the process (its scratch folder, a shared-memory
// segment) is removed at exit and also before a broken promise ends the run, which skips
// the destructors.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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

// A folder under the system's temporary folder for this process alone, made once and
// removed at exit. It is made exclusively (mkdtemp, mode 0700): a folder of a name known in
// advance could be another user's, which the readers refuse, and the targets would then test
// nothing.
inline const std::string& scratchFolder() {
    struct Folder {
        std::string path;
        Folder() {
            std::string pattern = (std::filesystem::temp_directory_path() / "tactilon-fuzz-XXXXXX").string();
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
