#pragma once
// A small OSC 1.0 packet decoder of the tests' own, written from the format and sharing
// nothing with the sender: big-endian numbers, zero-terminated strings padded with zeros to
// four bytes, a type-tag string starting with ',', bundles as "#bundle", an 8-byte time tag
// and size-prefixed elements (nested bundles are flattened in order). Anything malformed
// throws std::runtime_error with the reason.

#include <cstdint>
#include <string>
#include <vector>

namespace osctest {

struct Argument {
    char type = 0;
    int32_t i = 0;
    float f = 0;
    std::string s;
};

struct Message {
    std::string address;
    std::string typeTags; // without the leading ','
    std::vector<Argument> args;
};

struct Packet {
    bool bundle = false;
    uint64_t timeTag = 0;
    std::vector<Message> messages;
};

Packet decode(const char* data, size_t size);
inline Packet decode(const std::vector<char>& bytes) { return decode(bytes.data(), bytes.size()); }

} // namespace osctest
