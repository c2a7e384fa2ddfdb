#pragma once
// Shares one TUIO frame out among bundles that a client can read.
//
// A frame is its "set" messages (in identifier order), one "alive" message and one "fseq"
// message. When the whole frame fits into bundleLimit bytes it is one bundle: the sets, then
// alive, then fseq. Otherwise it becomes several bundles, as TUIO describes for large sets:
// each carries the full alive list and the same fseq after its share of the sets, taken in
// order, as many as fit. TUIO clients read datagrams of at most 4096 bytes (the reference
// client's receive buffer) and drop or choke on longer ones, hence the default.
//
// When the alive list is so long (some 800 blobs) that not even one set fits beside it in
// bundleLimit bytes, the frame is shared out in the same way but in bundles of up to the UDP
// datagram limit instead: a client that cannot read those could not be given a consistent
// alive list at all. A frame that does not fit even so (well over ten thousand blobs) gives
// no bundle; the caller says so. Cost: one size computation per message.

#include <cstddef>
#include <vector>

#include "ofxOscBundle.h"

inline constexpr size_t tuioBundleLimit = 4096;

// Each set message goes into exactly one bundle, so the sets are taken over, not copied.
std::vector<ofxOscBundle> packTuioFrame(std::vector<ofxOscMessage> sets, const ofxOscMessage& alive,
                                        const ofxOscMessage& fseq, size_t bundleLimit = tuioBundleLimit);
