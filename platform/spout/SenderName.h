#pragma once
// Sender names and the shared-memory names they are published under.
//
// A sender name is any byte string of 1 to 255 bytes (what fits a receiver's 256-byte name
// buffer with its terminator). It becomes the POSIX shared-memory name
//     "/tactilon-spout-" + escaped name
// where letters, digits, '-' and '_' stand for themselves and every other byte is written as
// '%' and two upper-case hex digits. The escaped form therefore never holds '/' or "..", so a
// name that comes from another process or the operator can only ever reach a segment of this
// layer under /dev/shm. Names whose escaped form would not fit one file name (255 bytes) are
// refused: encodeSenderName returns no value.

#include <optional>
#include <string>

namespace spout {

// Longest sender name in bytes (a 256-byte buffer with its terminator).
constexpr size_t kMaxSenderNameBytes = 255;
// The prefix of every segment's file name under /dev/shm (without the leading '/').
constexpr const char* kSegmentPrefix = "tactilon-spout-";

// "/tactilon-spout-...", the segment's shared-memory name (SegmentFile.h), or nothing for an
// empty, too long or unencodable name.
std::optional<std::string> encodeSenderName(const std::string& name);
// The sender name of a /dev/shm entry ("tactilon-spout-..."), or nothing when the entry is
// not one of ours or its escape is malformed (so that decoding and encoding are one-to-one).
std::optional<std::string> decodeSegmentFileName(const std::string& fileName);

} // namespace spout
