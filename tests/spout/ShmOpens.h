#pragma once
// Tells which entries of /dev/shm were opened, by this process or any other, while it watched
// (inotify: the system reports every open of a file in the folder, whoever makes it). A test
// reads what opened its own names only: other programs may open theirs at the same time.
//
//   test::ShmOpens opens;
//   scan.look();
//   for (const std::string& name : opens.take()) ...   // "tactilon-spout-..." file names

#include <cerrno>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace test {

class ShmOpens {
public:
    ShmOpens() {
        fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0 && inotify_add_watch(fd, "/dev/shm", IN_OPEN) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~ShmOpens() {
        if (fd >= 0)
            ::close(fd);
    }
    ShmOpens(const ShmOpens&) = delete;
    ShmOpens& operator=(const ShmOpens&) = delete;

    bool watching() const { return fd >= 0; }
    // Whether more opens happened than the system kept: what take() returned is then not all.
    bool overflowed() const { return lost; }

    // The file names opened since the last take, in the order of the opens. The system queues
    // an open before the call that made it returns, so all that a finished call opened is here.
    std::vector<std::string> take() {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                lost = lost || (event->mask & IN_Q_OVERFLOW);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    names.emplace_back(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int fd = -1;
    bool lost = false;
};

} // namespace test
