/*
 * Decodes one OSC packet from raw bytes into a Packet. decode first checks that the size is a
 * positive multiple of 4, then element reads the leading string: "#bundle" leads to a time tag and
 * size-prefixed elements read recursively, and anything else is parsed as a single message. Reader
 * is a cursor that checks bounds before each read and then advances. sub hands out a cursor
 * limited to one element, so an element cannot read into its neighbour.
 */
#include "OscDecoder.h"

#include <cstring>
#include <stdexcept>

namespace osctest {
namespace {

class Reader {
public:
    Reader(const char* data, size_t size) : p(reinterpret_cast<const unsigned char*>(data)), end(p + size) {}

    size_t left() const { return size_t(end - p); }

    uint32_t u32() {
        need(4);
        // Big-endian: the bytes 00 00 01 2C give 300.
        uint32_t v = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
        p += 4;
        return v;
    }
    uint64_t u64() {
        // The high word is read in its own statement so that the two reads happen in a fixed
        // order.
        uint64_t hi = u32();
        return hi << 32 | u32();
    }
    std::string str() {
        const unsigned char* zero = static_cast<const unsigned char*>(std::memchr(p, 0, left()));
        if (!zero)
            throw std::runtime_error("string without terminating zero");
        std::string s(reinterpret_cast<const char*>(p), size_t(zero - p));
        // The terminating zero is counted, then the length is rounded up to 4: "abc" takes 4
        // bytes, "abcd" takes 8.
        size_t padded = (s.size() + 1 + 3) / 4 * 4;
        need(padded);
        for (size_t i = s.size(); i < padded; ++i)
            if (p[i] != 0)
                throw std::runtime_error("string padding is not zero");
        p += padded;
        return s;
    }
    Reader sub(size_t size) {
        need(size);
        Reader r(reinterpret_cast<const char*>(p), size);
        p += size;
        return r;
    }

private:
    void need(size_t n) const {
        if (left() < n)
            throw std::runtime_error("packet ends early");
    }
    const unsigned char* p;
    const unsigned char* end;
};

Message message(Reader r) {
    Message m;
    m.address = r.str();
    if (m.address.empty() || m.address[0] != '/')
        throw std::runtime_error("address does not start with '/': " + m.address);
    std::string tags = r.str();
    if (tags.empty() || tags[0] != ',')
        throw std::runtime_error("type tags do not start with ','");
    m.typeTags = tags.substr(1);
    for (char t : m.typeTags) {
        Argument a;
        a.type = t;
        if (t == 'i') {
            a.i = int32_t(r.u32());
        } else if (t == 'f') {
            // The float's bits are copied whole, so values such as NaN or negative zero keep their
            // bit pattern.
            uint32_t bits = r.u32();
            std::memcpy(&a.f, &bits, 4);
        } else if (t == 's') {
            a.s = r.str();
        } else {
            throw std::runtime_error(std::string("unexpected type tag ") + t);
        }
        m.args.push_back(a);
    }
    // The arguments must fill the element exactly; leftover bytes mean the type tags and the data
    // disagree.
    if (r.left() != 0)
        throw std::runtime_error("bytes left after the arguments of " + m.address);
    return m;
}

void element(Reader r, Packet& packet, bool top) {
    // peek is a copy, so when the element is not a bundle, message(r) still parses it from its
    // first byte.
    Reader peek = r;
    if (peek.str() != "#bundle") {
        packet.messages.push_back(message(r));
        return;
    }
    uint64_t tag = peek.u64();
    // Only the outermost bundle's time tag is kept; the messages of nested bundles are appended in
    // order.
    if (top) {
        packet.bundle = true;
        packet.timeTag = tag;
    }
    while (peek.left() > 0) {
        uint32_t size = peek.u32();
        if (size % 4 != 0)
            throw std::runtime_error("bundle element size is not a multiple of 4");
        element(peek.sub(size), packet, false);
    }
}

} // namespace

Packet decode(const char* data, size_t size) {
    if (size == 0 || size % 4 != 0)
        throw std::runtime_error("packet size is not a positive multiple of 4");
    Packet packet;
    element(Reader(data, size), packet, true);
    return packet;
}

} // namespace osctest
