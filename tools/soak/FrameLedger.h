#pragma once
// Which of tactilon's TUIO frames arrived, by their "fseq" number, and whether each came whole.
//
// tactilon numbers its frames from 1 and sends each as one or more datagrams, one after
// another, every one carrying the frame's whole "alive" list and its "fseq"; the "set"
// messages are shared out among them. A frame is whole when the sets of its datagrams name
// every identifier of its alive list. The frames sent are taken to be 1 to the highest "fseq"
// that arrived (the listener is open before the program starts, so nothing is sent before
// it listens); a frame lost after the last one that arrived cannot be told.

#include <cstdint>
#include <set>
#include <vector>

#include "TuioCapture.h"

namespace soak {

struct FrameCounts {
    int64_t sent = 0;       // the highest fseq received
    int64_t received = 0;   // distinct frames, whole or not
    int64_t lost = 0;       // frames 1 to `sent` of which no datagram came
    int64_t incomplete = 0; // frames that came without all their sets
    int64_t repeated = 0;   // datagram runs of a frame that had been closed already
    int64_t refused = 0;    // datagrams that were no 2Dblb frame
    int64_t touches = 0;    // the largest alive list seen
};

class FrameLedger {
public:
    // One decoded datagram (touchquality::decodeTuioDatagram) and its alive list.
    void add(const touchquality::ReceivedFrame& part, const std::vector<int>& alive);
    void refuse() { ++refusedDatagrams; }
    // The counts, the frame still open included.
    FrameCounts counts() const;

private:
    void close();
    bool isWhole() const;

    std::vector<bool> seen; // by fseq
    int64_t highest = 0, distinct = 0, broken = 0, again = 0, refusedDatagrams = 0;
    size_t widest = 0;
    bool open = false;
    int openFseq = 0;
    std::vector<int> openAlive;
    std::set<int> openSets;
};

} // namespace soak
