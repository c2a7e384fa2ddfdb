#include "OscPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace osctest {
namespace {

// Throws on any failure, closing the socket first when one was opened; the port is written only on
// success.
int boundLoopbackSocket(int& port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        throw std::runtime_error("cannot open a UDP socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof(addr);
    // Binding to port 0 leaves the choice to the kernel, and getsockname reads back which port it
    // gave.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("cannot bind a UDP socket on 127.0.0.1");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// A wait of 0 checks only what is already queued, which drain relies on; POLLHUP also counts as
// readable, so the following recv decides the outcome.
bool waitReadable(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, waitMs) > 0 && (p.revents & (POLLIN | POLLHUP));
}

} // namespace

int freeUdpPort() {
    int port = 0;
    // The socket is closed at once, so the port is free again but no longer held by anyone.
    close(boundLoopbackSocket(port));
    return port;
}

UdpReceiver::UdpReceiver() { fd = boundLoopbackSocket(boundPort); }

UdpReceiver::~UdpReceiver() { close(fd); }

std::optional<std::vector<char>> UdpReceiver::receive(int waitMs) {
    if (!waitReadable(fd, waitMs))
        return std::nullopt;
    // 70000 bytes is more than an IPv4 UDP payload can hold, so one recv takes a datagram whole;
    // the vector is then cut to the length received.
    std::vector<char> buffer(70000);
    ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
    if (n < 0)
        return std::nullopt;
    buffer.resize(size_t(n));
    return buffer;
}

std::vector<std::vector<char>> UdpReceiver::drain() {
    std::vector<std::vector<char>> all;
    // Each receive(0) polls without waiting, so the loop stops at the first moment the queue is
    // empty.
    while (auto datagram = receive(0))
        all.push_back(std::move(*datagram));
    return all;
}

std::unique_ptr<OscDump> OscDump::listening() {
    // "/probe" with no arguments, as OSC lays it out: the address and the type tags, each
    // padded with zeros to four bytes.
    static const char probe[] = "/probe\0\0,\0\0\0";
    for (int attempt = 0; attempt < 5; ++attempt) {
        auto dump = std::make_unique<OscDump>(freeUdpPort());
        // A child that cannot be started ends the search at once, since another port would not
        // help.
        if (!dump->started())
            return nullptr;
        int own = 0;
        int fd = boundLoopbackSocket(own);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(dump->port()));
        // Datagrams sent before oscdump listens are lost: sent until one shows or it ends.
        bool shown = false;
        // Up to 100 probes, each followed by a read of at most 100 ms, gives about ten seconds per
        // port; the loop also stops when oscdump ends, which is how a port taken by someone else
        // shows.
        for (int sent = 0; sent < 100 && !shown && !dump->child->hasEnded(); ++sent) {
            sendto(fd, probe, sizeof probe - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            // The line the probe makes is consumed here, so the caller's first readLine gets what
            // comes after it.
            shown = dump->readLine(100).has_value();
        }
        close(fd);
        if (shown)
            return dump;
    }
    return nullptr;
}

OscDump::OscDump(int port) : boundPort(port) {
    test::ChildOptions options;
    // The child's standard output goes to a file in this object's temporary directory, and
    // readLine reads it back.
    options.output = printed.file("oscdump.txt");
    child = std::make_unique<test::ChildProcess>(
        "oscdump", std::vector<std::string>{"-L", std::to_string(port)}, options);
}

// Members are destroyed in reverse order of declaration, so the child goes before the temporary
// directory that holds its output file.
OscDump::~OscDump() = default;

bool OscDump::started() const {
    return child->started();
}

std::optional<std::string> OscDump::readLine(int waitMs) {
    // The whole file is read again on each pass and searched from consumed; a line still missing
    // its newline is left for a later call.
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);;) {
        std::string text = printed.read("oscdump.txt");
        size_t newline = text.find('\n', consumed);
        if (newline != std::string::npos) {
            std::string line = text.substr(consumed, newline - consumed);
            consumed = newline + 1;
            return line;
        }
        // The file is checked before the child's end, so lines it printed before ending are still
        // returned.
        if (std::chrono::steady_clock::now() >= until || child->hasEnded())
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace osctest
