#pragma once
// Many entries of another user under /dev/shm, each under a name a sender could have: a flood
// such as any local user can leave there. They are made by a forked child that has become
// that user (RunAs.h), so only root can make them, and removed when the object goes. Their
// names hold this process's id and a random part, so no other run (a test beside this one, a
// benchmark started twice) ever meets the same names.
//
//   test::ForeignSegments flood(test::kDaemon, 1000);
//   ASSERT_TRUE(flood.made()) << flood.error();

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "RunAs.h"

namespace test {

class ForeignSegments {
public:
    // `count` empty files of `uid`, readable by everyone, under sender names of plain
    // characters (so that each file's name is the sender's name after "tactilon-spout-").
    ForeignSegments(uid_t uid, size_t count) {
        unsigned random = 0;
        if (getrandom(&random, sizeof random, 0) != sizeof random)
            random = unsigned(getpid()) * 2654435761u;
        prefix = "flood-" + std::to_string(getpid()) + "-" + std::to_string(random) + "-";
        AsUser run = runAs(uid, [&] {
            for (size_t i = 0; i < count; ++i) {
                int fd = ::open(path(i).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
                if (fd < 0)
                    return "cannot make " + path(i) + ": " + std::strerror(errno);
                ::close(fd);
            }
            return std::string();
        });
        why = run.ran && run.said.empty() ? "" : "the other user's entries were not made: " + run.said;
        entryCount = count;
    }
    ~ForeignSegments() {
        for (size_t i = 0; i < entryCount; ++i)
            ::unlink(path(i).c_str());
    }
    ForeignSegments(const ForeignSegments&) = delete;
    ForeignSegments& operator=(const ForeignSegments&) = delete;

    bool made() const { return why.empty(); }
    const std::string& error() const { return why; }
    size_t size() const { return entryCount; }
    // The sender name of entry i.
    std::string senderName(size_t i) const { return prefix + std::to_string(i); }
    // Whether a sender name is one of these entries'.
    bool holds(const std::string& senderName) const { return senderName.compare(0, prefix.size(), prefix) == 0; }

private:
    std::string path(size_t i) const { return "/dev/shm/tactilon-spout-" + senderName(i); }

    std::string prefix;
    std::string why;
    size_t entryCount = 0;
};

} // namespace test
