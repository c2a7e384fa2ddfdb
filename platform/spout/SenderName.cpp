/*
 * Escapes sender names into segment names and back again. Letters, digits, '-' and '_' are kept,
 * and every other byte becomes '%' followed by two upper-case hex digits. The decoder refuses any
 * form the encoder would never write, so each sender name has exactly one file name.
 */
#include "SenderName.h"

#include <cstring>

namespace spout {

namespace {

// Longest file name the system accepts in one path component.
constexpr size_t kMaxFileName = 255;

// Only ASCII passes this test; any byte above 127 is escaped.
bool isPlain(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // lower case is never written, so it is refused to keep the mapping one-to-one
}

} // namespace

std::optional<std::string> encodeSenderName(const std::string& name) {
    if (name.empty() || name.size() > kMaxSenderNameBytes)
        return std::nullopt;
    static const char* digits = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : name) {
        if (isPlain(c)) {
            escaped += char(c);
        } else {
            escaped += '%';
            // For example, the name "a b" gives "/tactilon-spout-a%20b", because the space is byte
            // 0x20.
            escaped += digits[c >> 4];
            escaped += digits[c & 15];
        }
    }
    std::string fileName = kSegmentPrefix + escaped;
    // Escaping can triple the length. With the 15-byte prefix, 240 plain bytes still fit, but no
    // more than 80 escaped ones.
    if (fileName.size() > kMaxFileName)
        return std::nullopt;
    return "/" + fileName;
}

std::optional<std::string> decodeSegmentFileName(const std::string& fileName) {
    const size_t prefix = std::strlen(kSegmentPrefix);
    // The test uses "<=", so the bare prefix, which would decode to an empty name, is refused.
    if (fileName.size() <= prefix || fileName.compare(0, prefix, kSegmentPrefix) != 0)
        return std::nullopt;
    std::string name;
    for (size_t i = prefix; i < fileName.size(); ++i) {
        unsigned char c = fileName[i];
        if (isPlain(c)) {
            name += char(c);
            continue;
        }
        // Each '%' must be followed by two characters; a trailing "%" or "%4" is refused.
        if (c != '%' || i + 2 >= fileName.size())
            return std::nullopt;
        int high = hexValue(fileName[i + 1]), low = hexValue(fileName[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        unsigned char decoded = static_cast<unsigned char>(high * 16 + low);
        // "%41" would decode to 'A', which the encoder always writes as itself, so this escape is
        // refused.
        if (isPlain(decoded))
            return std::nullopt; // a plain byte is never escaped
        name += char(decoded);
        i += 2;
    }
    // The decoded name must also fit the sender-name limit.
    if (name.size() > kMaxSenderNameBytes)
        return std::nullopt;
    return name;
}

} // namespace spout
