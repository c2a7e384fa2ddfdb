/*
 * Receives TUIO 2Dblb bundles on a loopback UDP socket and turns them into ReceivedFrames.
 * TuioListener::receive waits once, then reads every queued datagram, stamping each with the
 * kernel's receive time moved onto the monotonic clock, or with the read time when that is earlier
 * or missing. decodeTuioDatagram walks the OSC packet, gathers the profile's set, alive and fseq
 * messages into Parts and keeps the set blobs listed alive, turning exceptions from the OSC
 * library into an error text. TuioFrameAssembler merges consecutive decoded parts that share one
 * fseq into one frame.
 */
#include "TuioCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include <osc/OscReceivedElements.h>

namespace touchquality {

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

namespace {

// The kernel stamps datagrams on the real-time clock: moved onto the monotonic one by the
// two clocks' present difference.
double monotonicFromRealtime(const timespec& stamp) {
    timespec real{}, mono{};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    double offset = double(mono.tv_sec - real.tv_sec) + double(mono.tv_nsec - real.tv_nsec) * 1e-9;
    return double(stamp.tv_sec) + double(stamp.tv_nsec) * 1e-9 + offset;
}

const char* const kAddress = "/tuio/2Dblb";

// Collects across every message of one packet, nested bundles included; a later fseq message
// overwrites an earlier one.
struct Parts {
    std::vector<TuioBlob> sets;
    std::vector<int> alive;
    bool hasAlive = false;
    bool hasFseq = false;
    int fseq = 0;
};

void readMessage(const osc::ReceivedMessage& m, Parts& parts) {
    if (std::strcmp(m.AddressPattern(), kAddress) != 0)
        return; // another profile
    osc::ReceivedMessageArgumentIterator arg = m.ArgumentsBegin();
    if (arg == m.ArgumentsEnd() || !arg->IsString())
        return;
    // A set message is read as identifier, x, y in that order; further arguments are ignored.
    std::string command = (arg++)->AsString();
    if (command == "set") {
        TuioBlob blob;
        blob.id = (arg++)->AsInt32();
        blob.x = (arg++)->AsFloat();
        blob.y = (arg++)->AsFloat();
        parts.sets.push_back(blob);
    } else if (command == "alive") {
        parts.hasAlive = true;
        for (; arg != m.ArgumentsEnd(); ++arg)
            parts.alive.push_back(arg->AsInt32());
    } else if (command == "fseq") {
        parts.hasFseq = true;
        parts.fseq = arg->AsInt32();
    }
}

void readBundle(const osc::ReceivedBundle& bundle, Parts& parts) {
    for (auto e = bundle.ElementsBegin(); e != bundle.ElementsEnd(); ++e) {
        // Nested bundles are read recursively into the same Parts.
        if (e->IsBundle())
            readBundle(osc::ReceivedBundle(*e), parts);
        else
            readMessage(osc::ReceivedMessage(*e), parts);
    }
}

} // namespace

bool decodeTuioDatagram(const char* data, size_t size, double arrival, ReceivedFrame& frame,
                        std::string& error, std::vector<int>* alive) {
    Parts parts;
    try {
        osc::ReceivedPacket packet(data, osc::osc_bundle_element_size_t(size));
        if (packet.IsBundle())
            readBundle(osc::ReceivedBundle(packet), parts);
        else
            readMessage(osc::ReceivedMessage(packet), parts);
    } catch (const std::exception& e) {
        error = std::string("not a TUIO frame: ") + e.what();
        return false;
    }
    // A packet without a frame number cannot be placed in sequence, so it is refused even when it
    // has blobs.
    if (!parts.hasFseq) {
        error = "no \"fseq\" of /tuio/2Dblb";
        return false;
    }
    frame.arrival = arrival;
    frame.fseq = parts.fseq;
    // The alive list goes to the caller as received, before any filtering.
    if (alive)
        *alive = parts.alive;
    frame.blobs.clear();
    // A blob counts when the frame lists it as alive.
    for (const TuioBlob& blob : parts.sets)
        if (!parts.hasAlive || std::count(parts.alive.begin(), parts.alive.end(), blob.id) > 0)
            frame.blobs.push_back(blob);
    return true;
}

void TuioFrameAssembler::add(const ReceivedFrame& part) {
    // A part whose fseq differs from the last frame starts a new frame, so an fseq that returns
    // after another becomes a separate frame.
    if (assembled.empty() || assembled.back().fseq != part.fseq) {
        assembled.push_back(part);
        return;
    }
    ReceivedFrame& frame = assembled.back();
    // The merged frame takes the latest part's arrival, and a blob whose identifier is already
    // present keeps its first position.
    frame.arrival = part.arrival;
    for (const TuioBlob& blob : part.blobs) {
        auto same = [&](const TuioBlob& b) { return b.id == blob.id; };
        if (std::none_of(frame.blobs.begin(), frame.blobs.end(), same))
            frame.blobs.push_back(blob);
    }
}

// On a decoding failure nothing is added to the assembled frames.
bool TuioFrameAssembler::add(const Datagram& datagram, std::string& error) {
    ReceivedFrame part;
    if (!decodeTuioDatagram(datagram.bytes.data(), datagram.bytes.size(), datagram.arrival, part, error))
        return false;
    add(part);
    return true;
}

TuioListener::TuioListener(int port) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        openError = std::string("cannot make a UDP socket: ") + std::strerror(errno);
        return;
    }
    // Room for a burst of frames while the reader is busy, and the kernel's time of arrival
    // on each, so that a reader that runs late does not make the frames late. Beyond the
    // system's limit (net.core.rmem_max) where the user may go there.
    int buffer = 4 << 20, on = 1;
    // SO_RCVBUFFORCE needs administrator rights on Linux; without them SO_RCVBUF asks for the same
    // 4 MiB, held to the system's limit.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof(buffer)) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof(buffer));
    // Makes the kernel attach an SCM_TIMESTAMPNS control message with each datagram's receive
    // time.
    setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    socklen_t length = sizeof(addr);
    // getsockname reads back the port, which the kernel chooses when port is 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        openError = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        close(fd);
        fd = -1;
        return;
    }
    boundPort = ntohs(addr.sin_port);
}

// On Linux the kernel reports double the buffer size it granted.
int TuioListener::bufferBytes() const {
    int bytes = 0;
    socklen_t length = sizeof(bytes);
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0)
        return 0;
    return bytes;
}

TuioListener::~TuioListener() {
    if (fd >= 0)
        close(fd);
}

std::vector<Datagram> TuioListener::receive(int waitMs) {
    std::vector<Datagram> received;
    if (fd < 0)
        return received;
    pollfd p{fd, POLLIN, 0};
    // Waits at most waitMs for the first datagram; a timeout or error returns an empty list.
    if (poll(&p, 1, waitMs) <= 0)
        return received;
    // 65536 bytes holds any UDP payload.
    std::vector<char> buffer(65536);
    for (;;) {
        iovec io{buffer.data(), buffer.size()};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        // MSG_DONTWAIT drains what is queued and ends the loop as soon as the queue is empty or a
        // read fails.
        ssize_t n = recvmsg(fd, &message, MSG_DONTWAIT);
        if (n < 0)
            break;
        double readAt = monotonicSeconds();
        received.push_back({readAt, std::vector<char>(buffer.begin(), buffer.begin() + n)});
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(c), sizeof(stamp));
                // Taking the smaller time keeps the arrival from ever being later than the read.
                received.back().arrival = std::min(readAt, monotonicFromRealtime(stamp));
            }
    }
    return received;
}

} // namespace touchquality
