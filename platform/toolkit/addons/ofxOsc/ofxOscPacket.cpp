/*
 * Computes the byte length of OSC messages and bundles from the format alone, and encodes bundles
 * with oscpack's stream into a caller's buffer. ofxOscEncode sizes its buffer with
 * ofxOscEncodedSize before writing, so the two must stay in step: a computed size too small makes
 * the stream refuse the bundle, which ends in a logged error and an empty result.
 */
#include "ofxOscPacket.h"

#include <exception>

#include "ofLog.h"
#include "osc/OscOutboundPacketStream.h"

namespace {

// Rounds up to a multiple of four: 5 becomes 8, 8 stays 8.
size_t padded(size_t bytes) { return (bytes + 3) & ~size_t(3); }

// A string with its terminating zero, padded to four bytes.
size_t stringSize(const std::string& text) { return padded(text.size() + 1); }

struct ArgumentSize {
    size_t operator()(int32_t) const { return 4; }
    size_t operator()(float) const { return 4; }
    size_t operator()(const std::string& text) const { return stringSize(text); }
};

struct ArgumentWriter {
    osc::OutboundPacketStream& stream;
    void operator()(int32_t value) const { stream << osc::int32(value); }
    void operator()(float value) const { stream << value; }
    void operator()(const std::string& text) const { stream << text.c_str(); }
};

} // namespace

// Example: address "/a" is 3 bytes with its zero, padded to 4; two int arguments give the tag
// string ",ii" plus zero, padded(2+2) = 4, and 8 bytes of numbers, 16 in all.
size_t ofxOscEncodedSize(const ofxOscMessage& message) {
    // The type tag string: ',' and one tag per argument.
    size_t size = stringSize(message.getAddress()) + padded(message.getNumArgs() + 2);
    for (const auto& arg : message.getArgs())
        size += std::visit(ArgumentSize{}, arg);
    return size;
}

size_t ofxOscEncodedSize(const ofxOscBundle& bundle) {
    // 16 is the 8 bytes of "#bundle" with its zero, plus an 8-byte time tag.
    size_t size = 16; // "#bundle" and the time tag
    // Each element adds a 4-byte length before its message.
    for (const auto& message : bundle.getMessages())
        size += 4 + ofxOscEncodedSize(message);
    return size;
}

size_t ofxOscEncode(const ofxOscBundle& bundle, std::vector<char>& out) {
    // The stream writes into this fixed region and never grows it.
    out.resize(ofxOscEncodedSize(bundle));
    try {
        osc::OutboundPacketStream stream(out.data(), out.size());
        stream << osc::BeginBundleImmediate;
        for (const auto& message : bundle.getMessages()) {
            stream << osc::BeginMessage(message.getAddress().c_str());
            for (const auto& arg : message.getArgs())
                std::visit(ArgumentWriter{stream}, arg);
            stream << osc::EndMessage;
        }
        stream << osc::EndBundle;
        // Trims to what the stream wrote, which matches the computed size when both agree.
        out.resize(stream.Size());
        return out.size();
    } catch (const std::exception& e) {
        ofLogError("ofxOsc") << "cannot encode bundle: " << e.what();
        out.clear();
        return 0;
    }
}
