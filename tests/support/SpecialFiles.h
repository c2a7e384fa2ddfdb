#pragma once
// What is not a regular file, planted where the program looks for one of its files, for the
// tests of its readers: a folder, a FIFO that no other process opens, a link to /dev/zero (a
// device that never ends).
//
// A reader that does not refuse the FIFO waits in its open for ever. A FifoWaitBreaker ends
// such a wait after its patience by opening the FIFO's other end for a moment, and then tells
// the test that it had to: a test that would hang fails instead. (A reader that reads
// /dev/zero runs out of memory; no guard helps there.)
//
//   for (const test::SpecialFile& special : test::specialFiles()) {
//       ASSERT_TRUE(special.make(dir.file("settings.xml"))) << special.what;
//       test::FifoWaitBreaker breaker(dir.file("settings.xml"));
//       EXPECT_FALSE(panel.loadSettings(""));
//       EXPECT_FALSE(breaker.hadToBreak()) << special.what;
//       ...the line names special.why...
//       test::removeSpecialFile(dir.file("settings.xml"));
//   }

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace test {

struct SpecialFile {
    std::string what;
    std::string name; // a file name for it
    // Puts it at the path (nothing may be there); false when it cannot.
    std::function<bool(const std::string&)> make;
    // How the readers name it.
    std::string why;
};

inline std::vector<SpecialFile> specialFiles() {
    return {
        {"a folder", "folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755) == 0; },
         "a folder, not a regular file"},
        {"a FIFO", "fifo", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644) == 0; },
         "a FIFO, not a regular file"},
        {"a link to /dev/zero", "zero-link", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; },
         "a device, not a regular file"},
    };
}

// Removes what make() put there.
inline void removeSpecialFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

class FifoWaitBreaker {
public:
    explicit FifoWaitBreaker(std::string path, std::chrono::seconds patience = std::chrono::seconds(30))
        : fifo(std::move(path)), watch([this, patience] { run(patience); }) {}
    ~FifoWaitBreaker() {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        wake.notify_all();
        watch.join();
    }
    FifoWaitBreaker(const FifoWaitBreaker&) = delete;
    FifoWaitBreaker& operator=(const FifoWaitBreaker&) = delete;

    // Whether a wait on the FIFO had to be ended; ask once the reader has returned.
    bool hadToBreak() const { return broke; }

private:
    void run(std::chrono::seconds patience) {
        std::unique_lock lock(mutex);
        if (wake.wait_for(lock, patience, [this] { return done; }))
            return;
        struct stat st {};
        if (::stat(fifo.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode))
            return;
        // Opening both ends at once never waits; it ends a wait for a writer and one for a
        // reader, and the reader then finds the FIFO at its end.
        int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            broke = true;
            ::close(fd);
        }
    }

    std::string fifo;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> broke{false};
    std::thread watch;
};

} // namespace test
