#include "VirtualDisplay.h"

#include <cctype>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace test {

namespace {

// Starting an X server on a loaded machine can take a while; only a broken one takes this.
constexpr int kPatienceMs = 60000;

// Reads the display number Xvfb writes once it accepts connections; empty when the server
// ends (or stays silent) first.
std::string readDisplayNumber(int fd) {
    std::string number;
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kPatienceMs) <= 0)
            return "";
        char c = 0;
        if (read(fd, &c, 1) != 1)
            return "";
        if (c == '\n')
            return number;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return "";
        number += c;
    }
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    ChildOptions options;
    options.output = options.errors = log.file("xvfb.txt");
    options.descriptor3 = fds[1];
    server = std::make_unique<ChildProcess>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        options);
    close(fds[1]);
    std::string number = server->started() ? readDisplayNumber(fds[0]) : "";
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

VirtualDisplay::~VirtualDisplay() = default;

std::string VirtualDisplay::error() const {
    if (started())
        return "";
    if (server && !server->error().empty())
        return "Xvfb did not start: " + server->error();
    return "Xvfb did not start: " + log.read("xvfb.txt");
}

} // namespace test
