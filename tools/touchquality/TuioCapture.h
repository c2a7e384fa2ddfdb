#pragma once
// What a TUIO client receives from tactilon: "/tuio/2Dblb" frames, each stamped with the
// CLOCK_MONOTONIC time at which it arrived, decoded with oscpack.
//
// A frame is the "set" messages of the blobs (identifier and normalised position), the
// "alive" list and the "fseq" number. A frame may come in several datagrams (a sender keeps
// each datagram small): consecutive datagrams with the same "fseq" are one frame, complete
// when its last part has arrived. Datagrams that are not OSC, or hold no "fseq" of the
// 2Dblb profile, are refused with the reason and never stop the capture.

#include <cstddef>
#include <string>
#include <vector>

namespace touchquality {

// CLOCK_MONOTONIC in seconds: the clock the sensor's truth file uses too.
double monotonicSeconds();

struct TuioBlob {
    int id = 0;
    float x = 0, y = 0; // as sent: normalised by the output size, flipped as "TUIO" says
};

// A 2Dblb frame as it arrived here (or one datagram's part of it).
struct ReceivedFrame {
    double arrival = 0; // CLOCK_MONOTONIC seconds when its last datagram arrived
    int fseq = 0;
    std::vector<TuioBlob> blobs; // in the order they were sent
};

// One datagram as one frame (or part of one). False with the reason when it is not a 2Dblb
// frame.
// With `alive`, the datagram's "alive" identifiers as sent are handed out there too.
bool decodeTuioDatagram(const char* data, size_t size, double arrival, ReceivedFrame& frame,
                        std::string& error, std::vector<int>* alive = nullptr);

struct Datagram {
    double arrival = 0; // CLOCK_MONOTONIC seconds
    std::vector<char> bytes;
};

// Puts decoded datagrams together into frames.
class TuioFrameAssembler {
public:
    void add(const ReceivedFrame& part);
    // Decodes the datagram and adds it; false with the reason when it is refused.
    bool add(const Datagram& datagram, std::string& error);
    const std::vector<ReceivedFrame>& frames() const { return assembled; }

private:
    std::vector<ReceivedFrame> assembled;
};

// A UDP socket on 127.0.0.1, where tactilon's "IP" points by default.
class TuioListener {
public:
    explicit TuioListener(int port); // 0: a free port of the kernel's choice
    ~TuioListener();
    TuioListener(const TuioListener&) = delete;
    TuioListener& operator=(const TuioListener&) = delete;

    bool isOpen() const { return fd >= 0; }
    const std::string& error() const { return openError; }
    int port() const { return boundPort; }
    // What the kernel holds for the socket's queue of waiting datagrams, in bytes.
    int bufferBytes() const;

    // Waits up to waitMs for the first datagram, then takes every datagram already waiting,
    // each stamped with the time the kernel received it. Empty when nothing came (or a
    // signal interrupted the wait).
    std::vector<Datagram> receive(int waitMs);

private:
    int fd = -1;
    int boundPort = 0;
    std::string openError;
};

} // namespace touchquality
