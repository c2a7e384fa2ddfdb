/*
 * Models a TUIO client over decoded OSC bundles: receive checks the size, decodes, and passes each
 * "/tuio/2Dblb" message to set, alive or fseq handling. Sets wait in frameSets until an fseq
 * accepts or drops them. alive holds the list that fseq prunes known blobs against.
 * setSinceFseqChanged records which blobs had a set under the current fseq number, and
 * frameComplete reads it. receiveFrame feeds datagrams from a receiver until that check passes.
 */
#include "TuioClientModel.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "OscDecoder.h"

namespace tuiotest {

void TuioClientModel::receive(const std::vector<char>& datagram) {
    // Recorded before the size check, so a datagram counted as a crash still shows in
    // largestDatagram.
    largest = std::max(largest, datagram.size());
    if (datagram.size() > receiveBuffer) {
        ++crashed;
        return;
    }
    osctest::Packet packet;
    try {
        packet = osctest::decode(datagram);
    } catch (const std::runtime_error& e) {
        noted.push_back(std::string("malformed datagram: ") + e.what());
        return;
    }
    bool ended = false;
    for (const osctest::Message& m : packet.messages) {
        // Messages at other addresses, or without a leading string command, are skipped without a
        // note.
        if (m.address != "/tuio/2Dblb" || m.args.empty() || m.args[0].type != 's')
            continue;
        const std::string& command = m.args[0].s;
        if (command == "set") {
            // A string, an int identifier and eleven floats; any other layout is noted and its
            // values are not kept.
            if (m.typeTags != "sifffffffffff") {
                noted.push_back("set with type tags " + m.typeTags);
                continue;
            }
            if (ended)
                noted.push_back("set after fseq");
            std::vector<float> values;
            for (size_t i = 2; i < m.args.size(); ++i)
                values.push_back(m.args[i].f);
            // A second set for the same identifier within a frame replaces the first.
            frameSets[m.args[1].i] = values;
        } else if (command == "alive") {
            alive.clear();
            for (size_t i = 1; i < m.args.size(); ++i)
                alive.push_back(m.args[i].i);
        } else if (command == "fseq" && m.args.size() == 2) {
            fseq(m.args[1].i);
            ended = true;
        }
    }
}

void TuioClientModel::fseq(int number) {
    // The note on sets outside the alive list comes before the late check, so sets in a late frame
    // are still checked.
    const std::set<int> isAlive(alive.begin(), alive.end());
    for (const auto& entry : frameSets)
        if (!isAlive.count(entry.first))
            noted.push_back("set for " + std::to_string(entry.first) + ", which is not alive");
    // Example: after fseq 50, fseq 45 and 49 are late, fseq 150 is not, and fseq 0 or -1 never is,
    // since only positive numbers count.
    bool isLate = number > 0 && number < currentFrame && currentFrame - number <= 100;
    if (isLate) {
        ++late;
        frameSets.clear();
        return;
    }
    // A non-positive fseq is applied but does not become the last accepted frame.
    if (number > 0)
        currentFrame = number;
    // A repeated number keeps the sets gathered under it, so a frame spread over several datagrams
    // with one fseq can complete.
    if (number != lastSeen)
        setSinceFseqChanged.clear();
    lastSeen = number;
    for (auto it = known.begin(); it != known.end();)
        it = isAlive.count(it->first) ? std::next(it) : known.erase(it);
    for (auto& entry : frameSets) {
        known[entry.first] = std::move(entry.second);
        setSinceFseqChanged.insert(entry.first);
    }
    frameSets.clear();
}

std::vector<int> TuioClientModel::ids() const {
    std::vector<int> out;
    for (const auto& entry : known)
        out.push_back(entry.first);
    return out;
}

bool TuioClientModel::frameComplete() const {
    for (int id : alive)
        if (!setSinceFseqChanged.count(id))
            return false;
    // With an empty alive list the frame counts as complete once any fseq of 0 or more has been
    // applied.
    return lastSeen >= 0;
}

bool receiveFrame(osctest::UdpReceiver& receiver, TuioClientModel& client) {
    // Each wait is the receiver's default; the first silent wait returns false, and whatever
    // arrived before it stays applied to the client.
    do {
        auto datagram = receiver.receive();
        if (!datagram)
            return false;
        client.receive(*datagram);
    } while (!client.frameComplete());
    return true;
}

} // namespace tuiotest
