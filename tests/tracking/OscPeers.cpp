#include "OscPeers.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace osctest {
namespace {

int boundLoopbackSocket(int& port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        throw std::runtime_error("cannot open a UDP socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

bool waitReadable(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, waitMs) > 0 && (p.revents & (POLLIN | POLLHUP));
}

} // namespace

int freeUdpPort() {
    int port = 0;
    close(boundLoopbackSocket(port));
    return port;
}

UdpReceiver::UdpReceiver() { fd = boundLoopbackSocket(boundPort); }

UdpReceiver::~UdpReceiver() { close(fd); }

std::optional<std::vector<char>> UdpReceiver::receive(int waitMs) {
    if (!waitReadable(fd, waitMs))
        return std::nullopt;
    std::vector<char> buffer(70000);
    ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0)
        return std::nullopt;
    buffer.resize(size_t(n));
    return buffer;
}

std::vector<std::vector<char>> UdpReceiver::drain() {
    std::vector<std::vector<char>> all;
    while (auto datagram = receive(0))
        all.push_back(std::move(*datagram));
    return all;
}

OscDump::OscDump(int port) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    std::string portText = std::to_string(port);
    const pid_t parent = getpid();
    child = fork();
    if (child == 0) {
        // A listener must not outlive a test process that died without its destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execlp("oscdump", "oscdump", "-L", portText.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    out = pipeFds[0];
    if (child < 0) {
        close(out);
        out = -1;
    }
}

OscDump::~OscDump() {
    if (child > 0) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    if (out >= 0)
        close(out);
}

std::optional<std::string> OscDump::readLine(int waitMs) {
    while (true) {
        size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        if (out < 0 || !waitReadable(out, waitMs))
            return std::nullopt;
        char buffer[4096];
        ssize_t n = read(out, buffer, sizeof(buffer));
        if (n <= 0)
            return std::nullopt;
        pending.append(buffer, size_t(n));
    }
}

} // namespace osctest
