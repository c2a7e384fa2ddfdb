#pragma once
// A TUIO 1.1 "2Dblb" client of the tests' own that reads datagrams by the rules of the TUIO
// reference client (the library most TUIO client programs are built on):
// - a receive buffer of 4098 bytes: a longer datagram arrives cut, which the reference client
//   does not survive (it aborts); here it is counted as a crash and not read;
// - the messages of a bundle are read in order: "set" is kept for the frame, "alive" replaces
//   the alive list, "fseq" ends the frame;
// - at "fseq": a frame whose fseq is below the last accepted one by at most 100 is late and
//   dropped with its sets; otherwise the known blobs missing from the alive list are removed,
//   then the kept sets add or update their blobs. A positive fseq becomes the last accepted.
// Besides, it notes what a consistent sender never does: a set whose blob is not in the alive
// list of its bundle, or a set after fseq.

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OscPeers.h"

namespace tuiotest {

class TuioClientModel {
public:
    static constexpr size_t receiveBuffer = 4098;

    // Reads one datagram; a malformed one is noted as a problem.
    void receive(const std::vector<char>& datagram);

    // The blobs the client holds: identifier to the eleven floats x y a w h f X Y A m r.
    const std::map<int, std::vector<float>>& blobs() const { return known; }
    std::vector<int> ids() const;
    // True when every blob of the last alive list has had its set since fseq last changed:
    // the frame has arrived whole.
    bool frameComplete() const;
    int lastFseq() const { return currentFrame; }
    size_t lateFrames() const { return late; }
    size_t crashes() const { return crashed; }
    size_t largestDatagram() const { return largest; }
    const std::vector<std::string>& problems() const { return noted; }

private:
    void fseq(int number);

    std::map<int, std::vector<float>> known;
    std::map<int, std::vector<float>> frameSets;
    std::vector<int> alive;
    std::set<int> setSinceFseqChanged;
    int currentFrame = -1;
    int lastSeen = -1;
    size_t late = 0;
    size_t crashed = 0;
    size_t largest = 0;
    std::vector<std::string> noted;
};

// Hands the client the datagrams that arrive until a new frame has come whole; false when the
// receiver's wait for one ends without it.
bool receiveFrame(osctest::UdpReceiver& receiver, TuioClientModel& client);

} // namespace tuiotest
