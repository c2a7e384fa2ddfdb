#pragma once
// Shares one TUIO frame out among bundles that a client can read, within a bounded budget.
//
// A frame is its "set" messages (in identifier order), one "alive" message and one "fseq"
// message. When the whole frame fits into bundleLimit bytes it is one bundle: the sets, then
// alive, then fseq. Otherwise it becomes several bundles, as TUIO describes for large sets:
// each carries the full alive list and the same fseq after its share of the sets, taken in
// order, as many as fit. A client reads every one of them: a bundle whose fseq equals the
// last one is not late, its alive list removes the blobs that have gone, and its sets update
// theirs; the blobs whose sets come in a later bundle keep their last values until then.
//
// TUIO clients read datagrams of at most 4096 bytes (the reference client's receive buffer
// is 4098 bytes, and it aborts on a longer datagram), so no bundle is ever longer. A frame
// takes at most maxBundles bundles: 16 by default, 64 KiB a frame (about 4 MB/s at 60 frames
// a second), which the default receive buffer of a client's socket (208 KiB on Linux) holds
// whole even when the client reads late; a flood of several hundred bundles a frame is what
// makes clients lose most of them. 16 bundles carry up to 384 blobs. Of a frame with more
// sets than its budget carries, the longest leading run that fits is sent (with the sets in
// identifier order: the oldest blobs), and its alive list names exactly those, so to a
// client the others are not there. Cost: a size computation per set for each of some
// log2(sets) trial packings.

#include <cstddef>
#include <vector>

#include "ofxOscBundle.h"

inline constexpr size_t tuioBundleLimit = 4096;
inline constexpr size_t tuioFrameBundles = 16;

struct TuioFrame {
    std::vector<ofxOscBundle> bundles;
    size_t offered = 0; // the sets handed in
    size_t sent = 0;    // the leading ones among them that the bundles carry
};

// sets[i] is the "set" message of the identifier that alive holds as its argument i + 1. Each
// set goes into at most one bundle, so the sets are taken over, not copied. No bundle comes
// out only when alive and fseq without any identifier do not fit into bundleLimit bytes.
TuioFrame packTuioFrame(std::vector<ofxOscMessage> sets, const ofxOscMessage& alive,
                        const ofxOscMessage& fseq, size_t bundleLimit = tuioBundleLimit,
                        size_t maxBundles = tuioFrameBundles);
