// The TUIO destination texts "IP" and "Port", edited as the operator (or a settings file
// loaded into a running program) edits them: each input is a run of edits to a sender that
// starts at this target's own UDP socket on the loopback and has sent it one frame.
//
// The input is split at zero bytes; each part is one edit, of "IP" when it begins with 'i' and
// of "Port" otherwise (the rest of the part is the text). An '@' in a text stands for the
// number of this target's port, so that edits can find their way back to it.
//
// Promises checked after every edit:
// - the texts always name a usable form: "IP" is four numbers from 0 to 255, "Port" a number
//   from 0 to 65535;
// - a refused text is put back to the one applied before, and nothing else changes;
// - an accepted port is shown as the number it was read as;
// - the first edit that moves the destination sends one empty frame (alive without ids,
//   then fseq) to the socket it leaves, and no edit sends anything else;
// - whenever the destination is this socket again (however its address is spelled), the
//   next frame arrives there, with fseq one above the last.
// Frames are only ever sent to this target's own socket: no datagram leaves for an address
// the fuzzer made up, and no edit reaches the name resolver (only numeric addresses pass).
// What a text stands for is read here apart from the program's own reading: each number as
// strtol reads the number a text begins with, and the address as inet_pton makes it of the
// four.

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OscDecoder.h"
#include "OscPeers.h"
#include "ofLog.h"
#include "qvTUIO.h"

namespace {

// The number a text begins with (blanks and a sign before it, anything after it ignored), as
// long as it fits an int; nothing when no number begins the text.
std::optional<long> leadingNumber(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    if (end == begin || errno == ERANGE || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return value;
}

// The address an "IP" text stands for: four parts between points (a point at the very end
// closes the last one), each beginning with a number from 0 to 255. Nothing when the text
// is not of that form.
std::optional<in_addr> addressOf(const std::string& text) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t point = text.find('.', start);
        parts.push_back(text.substr(start, point - start));
        if (point == std::string::npos)
            break;
        start = point + 1;
    }
    if (parts.size() > 1 && parts.back().empty())
        parts.pop_back();
    if (parts.size() != 4)
        return std::nullopt;
    std::string quad;
    for (const std::string& part : parts) {
        const std::optional<long> value = leadingNumber(part);
        if (!value || *value < 0 || *value > 255)
            return std::nullopt;
        quad += (quad.empty() ? "" : ".") + std::to_string(*value);
    }
    in_addr address{};
    if (inet_pton(AF_INET, quad.c_str(), &address) != 1)
        return std::nullopt;
    return address;
}

bool sameAddress(const std::optional<in_addr>& a, const std::optional<in_addr>& b) {
    return a && b && a->s_addr == b->s_addr;
}

struct Frame {
    bool empty = true;
    int fseq = -1;
};

// One bundle of 2Dblb messages as the client reads it.
Frame readFrame(const std::vector<char>& datagram) {
    osctest::Packet packet = osctest::decode(datagram);
    Frame frame;
    for (const osctest::Message& m : packet.messages) {
        fuzz::require(m.address == "/tuio/2Dblb" && !m.args.empty(), "only 2Dblb messages are sent");
        if (m.args[0].s == "set" || (m.args[0].s == "alive" && m.args.size() > 1))
            frame.empty = false;
        if (m.args[0].s == "fseq" && m.args.size() == 2)
            frame.fseq = m.args[1].i;
    }
    return frame;
}

struct Target {
    osctest::UdpReceiver peer;
    Target() { ofSetLogLevel(OF_LOG_SILENT); }

    // The frames that arrived since the last look.
    std::vector<Frame> arrived() {
        std::vector<Frame> frames;
        for (const auto& datagram : peer.drain())
            frames.push_back(readFrame(datagram));
        return frames;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Target target;
    target.arrived();
    const std::string home = "127.0.0.1";
    const std::optional<in_addr> homeAddress = addressOf(home);
    const int homePort = target.peer.port();

    qvTUIO tuio;
    tuio.setup(home, homePort);
    tuio.send2Dblb({});
    std::vector<Frame> first = target.arrived();
    fuzz::require(first.size() == 1 && first[0].fseq == 1, "the first frame reaches the destination");
    int lastFseq = 1;
    bool left = false; // the destination has moved away from the socket since the last frame

    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int edits = 0; edits < 16 && start <= input.size(); ++edits) {
        size_t end = std::min(input.find('\0', start), input.size());
        const std::string part = input.substr(start, end - start);
        start = end + 1;
        const bool ipEdit = !part.empty() && part[0] == 'i';
        std::string text = part.empty() ? part : part.substr(1);
        for (size_t at; (at = text.find('@')) != std::string::npos;)
            text.replace(at, 1, std::to_string(homePort));
        const std::string ipBefore = tuio.ipText.get(), portBefore = tuio.portText.get();

        if (ipEdit) {
            tuio.ipText.set(text);
            const bool valid = qvTUIO::isValidIp(text);
            fuzz::require(tuio.ipText.get() == (valid ? text : ipBefore), "an address edit is kept or put back");
            fuzz::require(tuio.portText.get() == portBefore, "an address edit leaves the port");
        } else {
            tuio.portText.set(text);
            const bool valid = qvTUIO::isValidPort(text);
            const std::optional<long> port = leadingNumber(text);
            fuzz::require(!valid || port, "an accepted port is a number");
            fuzz::require(tuio.portText.get() == (valid ? std::to_string(*port) : portBefore),
                          "a port edit shows the number read, or is put back");
            fuzz::require(tuio.ipText.get() == ipBefore, "a port edit leaves the address");
        }
        const std::optional<in_addr> address = addressOf(tuio.ipText.get());
        const std::optional<long> port = leadingNumber(tuio.portText.get());
        fuzz::require(qvTUIO::isValidIp(tuio.ipText.get()) && address, "the address text is always usable");
        fuzz::require(qvTUIO::isValidPort(tuio.portText.get()) && port && *port >= 0 && *port <= 65535,
                      "the port text is always usable");

        const bool atHome = sameAddress(address, homeAddress) && *port == homePort;
        std::vector<Frame> frames = target.arrived();
        if (!atHome && !left) {
            fuzz::require(frames.size() == 1 && frames[0].empty && frames[0].fseq == lastFseq + 1,
                          "leaving a destination sends it one empty frame");
            ++lastFseq;
            left = true;
        } else {
            fuzz::require(frames.empty(), "an edit that does not leave the destination sends nothing");
        }
        if (atHome) {
            tuio.send2Dblb({});
            frames = target.arrived();
            fuzz::require(frames.size() == 1 && frames[0].fseq == lastFseq + 1,
                          "back at the destination, the next frame arrives with the next fseq");
            ++lastFseq;
            left = false;
        }
    }
    return 0;
}
