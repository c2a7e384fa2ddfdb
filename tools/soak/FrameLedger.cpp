/*
 * Counts which TUIO frames arrived and whether each was whole. `add` gathers the consecutive
 * datagrams of one fseq into an open frame, keeping its alive list and collecting its set
 * identifiers. `close` records the frame once in `seen`; this happens when a datagram of another
 * fseq arrives, or when `counts` asks. `counts` closes a copy, so the ledger itself keeps its
 * frame open.
 */
#include "FrameLedger.h"

#include <algorithm>

namespace soak {

void FrameLedger::add(const touchquality::ReceivedFrame& part, const std::vector<int>& alive) {
    // A new fseq ends the open frame, so a frame's datagrams must come one after another.
    if (open && part.fseq != openFseq)
        close();
    if (!open) {
        open = true;
        openFseq = part.fseq;
        openAlive = alive;
        openSets.clear();
        // A new run of an fseq that was already closed counts as repeated.
        if (part.fseq > 0 && size_t(part.fseq) < seen.size() && seen[size_t(part.fseq)])
            ++again;
    }
    for (const touchquality::TuioBlob& blob : part.blobs)
        openSets.insert(blob.id);
    widest = std::max(widest, alive.size());
}

bool FrameLedger::isWhole() const {
    return std::all_of(openAlive.begin(), openAlive.end(), [&](int id) { return openSets.count(id) > 0; });
}

void FrameLedger::close() {
    open = false;
    if (openFseq <= 0)
        return;
    const size_t n = size_t(openFseq);
    if (seen.size() <= n)
        seen.resize(std::max(n + 1, seen.size() * 2));
    if (seen[n])
        return;
    seen[n] = true;
    ++distinct;
    highest = std::max<int64_t>(highest, openFseq);
    if (!isWhole())
        ++broken;
}

FrameCounts FrameLedger::counts() const {
    // Closing a copy keeps `counts` const and leaves the open frame open for further datagrams.
    FrameLedger closed = *this;
    if (closed.open)
        closed.close();
    FrameCounts c;
    c.sent = closed.highest;
    c.received = closed.distinct;
    c.lost = closed.highest - closed.distinct;
    c.incomplete = closed.broken;
    c.repeated = closed.again;
    c.refused = closed.refusedDatagrams;
    c.touches = int64_t(closed.widest);
    return c;
}

} // namespace soak
