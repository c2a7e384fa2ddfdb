#include "VirtualDisplay.h"

#include <X11/Xauth.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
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

// Writes a new file that holds one cookie of 16 random bytes, for any address and any display
// number: the server reads it before it knows its number, and its clients match the entry
// whatever number it picked. "" when done, else why not.
std::string writeAuthority(const std::string& path) {
    char cookie[16];
    if (getrandom(cookie, sizeof cookie, 0) != ssize_t(sizeof cookie))
        return std::string("no random bytes for the cookie: ") + std::strerror(errno);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file) {
        const std::string why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return "cannot make \"" + path + "\": " + why;
    }
    char protocol[] = "MIT-MAGIC-COOKIE-1";
    char nothing[] = "";
    Xauth entry{};
    entry.family = FamilyWild;
    entry.address = entry.number = nothing;
    entry.name = protocol;
    entry.name_length = sizeof protocol - 1;
    entry.data = cookie;
    entry.data_length = sizeof cookie;
    const bool written = XauWriteAuth(file, &entry) == 1;
    return fclose(file) == 0 && written ? "" : "cannot write \"" + path + "\"";
}

} // namespace

VirtualDisplay::VirtualDisplay() {
    if (authorityError = writeAuthority(authority()); !authorityError.empty())
        return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    ChildOptions options;
    options.output = options.errors = folder.file("xvfb.txt");
    options.descriptor3 = fds[1];
    server = std::make_unique<ChildProcess>("Xvfb",
                                            std::vector<std::string>{"-displayfd", "3", "-auth", authority(),
                                                                     "-screen", "0", "1280x1024x24", "-nolisten",
                                                                     "tcp"},
                                            options);
    close(fds[1]);
    std::string number = server->started() ? readDisplayNumber(fds[0]) : "";
    close(fds[0]);
    if (!number.empty())
        display = ":" + number;
}

VirtualDisplay::~VirtualDisplay() = default;

std::string VirtualDisplay::authority() const { return folder.file("xauthority"); }

std::vector<std::string> VirtualDisplay::environment() const {
    return {"DISPLAY=" + display, "XAUTHORITY=" + authority()};
}

std::string VirtualDisplay::error() const {
    if (started())
        return "";
    if (!authorityError.empty())
        return "Xvfb was not started: its authorization: " + authorityError;
    if (server && !server->error().empty())
        return "Xvfb did not start: " + server->error();
    return "Xvfb did not start: " + folder.read("xvfb.txt");
}

} // namespace test
