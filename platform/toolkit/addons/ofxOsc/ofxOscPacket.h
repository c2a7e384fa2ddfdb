#pragma once
// OSC 1.0 encoding of bundles and messages, done by oscpack.
//
// The sizes are computed from the format without encoding (4-byte aligned strings, 4 bytes per
// number, a 4-byte size before each bundle element, 16 bytes of bundle head), so a caller can
// plan packets to a byte budget; they equal the length of what ofxOscEncode writes.

#include <cstddef>
#include <vector>

#include "ofxOscBundle.h"

// The largest payload one UDP datagram over IPv4 can carry.
inline constexpr size_t ofxOscMaxDatagramSize = 65507;

// Bytes of a message on its own (as a bundle element, without the element's size prefix).
size_t ofxOscEncodedSize(const ofxOscMessage& message);
// Bytes of the whole bundle packet.
size_t ofxOscEncodedSize(const ofxOscBundle& bundle);

// Encodes the bundle into out (resized to the packet's length, its capacity reused) and
// returns the length. Returns 0 and leaves out empty when oscpack refuses the bundle.
size_t ofxOscEncode(const ofxOscBundle& bundle, std::vector<char>& out);
