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

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "OscDecoder.h"
#include "OscPeers.h"
#include "ofLog.h"
#include "qvTUIO.h"

namespace {

// An int read as a stream reads one; false when none begins the text.
bool streamInt(const std::string& text, int& value) {
    std::istringstream in(text);
    return bool(in >> value);
}

// The numeric address an accepted "IP" text stands for: its four numbers.
std::string dottedQuad(const std::string& text) {
    std::istringstream in(text);
    std::string part, quad;
    while (std::getline(in, part, '.')) {
        int value = 0;
        streamInt(part, value);
        quad += (quad.empty() ? "" : ".") + std::to_string(value);
    }
    return quad;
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
            int port = 0;
            const bool valid = qvTUIO::isValidPort(text);
            fuzz::require(!valid || streamInt(text, port), "an accepted port is a number");
            fuzz::require(tuio.portText.get() == (valid ? std::to_string(port) : portBefore),
                          "a port edit shows the number read, or is put back");
            fuzz::require(tuio.ipText.get() == ipBefore, "a port edit leaves the address");
        }
        fuzz::require(qvTUIO::isValidIp(tuio.ipText.get()), "the address text is always usable");
        fuzz::require(qvTUIO::isValidPort(tuio.portText.get()), "the port text is always usable");

        int port = 0;
        streamInt(tuio.portText.get(), port);
        const bool atHome = dottedQuad(tuio.ipText.get()) == home && port == homePort;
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
