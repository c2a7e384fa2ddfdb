// Sender names, both ways: the names of the segments under /dev/shm that the registry lists
// (any process may make a file there), and the names a receiver is asked to connect to (from
// the settings file, the panel or another program).
//
// Promises checked:
// - a file name (at most 255 bytes, no '/' or zero byte) that decodes to a sender name is exactly what that name encodes to, so no
//   two files stand for one sender and listing a sender finds the segment it connects to;
// - an encoded name is one file name directly in the shared-memory folder ("/" only at the
//   front, no "..", at most 255 bytes after it) and decodes to the name again;
// - a name made printable for a console line holds printable ASCII only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "SenderName.h"
#include "ofLog.h"

namespace {

bool printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c >= 0x7f)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Only what a folder can hold is ever listed: a file name of at most 255 bytes.
    const bool fileName = bytes.size() <= 255 && bytes.find_first_of(std::string("/\0", 2)) == std::string::npos;
    if (auto name = fileName ? spout::decodeSegmentFileName(bytes) : std::nullopt) {
        auto encoded = spout::encodeSenderName(*name);
        fuzz::require(encoded.has_value(), "a listed sender's name can be connected to");
        fuzz::require(*encoded == "/" + bytes, "a file stands for one sender name, and that name for the file");
    }
    if (auto encoded = spout::encodeSenderName(bytes)) {
        fuzz::require(encoded->size() >= 2 && encoded->size() <= 256 && encoded->front() == '/',
                      "an encoded name is one file name");
        const std::string file = encoded->substr(1);
        fuzz::require(file.find('/') == std::string::npos && file.find("..") == std::string::npos,
                      "an encoded name stays in the shared-memory folder");
        auto decoded = spout::decodeSegmentFileName(file);
        fuzz::require(decoded && *decoded == bytes, "an encoded name decodes to the name");
    }
    fuzz::require(printable(ofPrintableText(bytes)), "a text made printable holds printable ASCII only");
    return 0;
}
