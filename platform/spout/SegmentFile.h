#pragma once
// Opening a segment of this layer by its shared-memory name, before anything in it is
// trusted or replaced.
//
// A segment is a file of the shared-memory folder, opened once as a shared folder; what is
// taken there is TrustedFolder.h's to say. Another user's segment, readable or not, could hand
// this program frames that nobody here made. When the name holds something else, the entry is
// described (its type and owner, looked up only to say so) so that callers can tell the
// operator why the name is not used.

#include <string>
#include <sys/types.h>

#include "TrustedFolder.h"

namespace spout {

// Where the system keeps POSIX shared memory: "/dev/shm" + a name from encodeSenderName.
constexpr const char* kShmFolder = "/dev/shm";

// The shared-memory folder, opened once: every segment is opened, made, listed and removed
// relative to its descriptor (-1 when it is not used).
const TrustedFolder& sharedMemoryFolder();
// The name in that folder of a segment's shared-memory name ("/" and that name).
std::string segmentEntryName(const std::string& shmName);

struct OpenedSegment {
    int fd = -1; // read-only and non-blocking while `found` is Taken, else -1
    TrustedFolder::Found found = TrustedFolder::Found::Nothing;
    uid_t owner = 0;  // of the entry found
    mode_t mode = 0;  // of the entry found: its type and permission bits
    std::string what; // the entry, unless it is a segment: "a link of another user (daemon, uid 1)"
};

OpenedSegment openOwnSegment(const std::string& shmName);

// A segment that its group or other users may write (its mode bits say so, and an ACL's mask
// shows there) is not read: any of them could hand frames in under this user's name. Why,
// "others can write into it (mode 0666); only a segment that this user alone can write is
// taken" (or "its group can ..."), as a folder's refusal says it; "" for a mode that lets no
// one but the owner write.
std::string refusalOfWriters(mode_t mode);

// "daemon, uid 1", or "uid 1234" for a user the user database does not know.
std::string describeUser(uid_t uid);
// "a file of another user (daemon, uid 1)", for an entry of that type (S_IFREG, S_IFLNK, ...)
// and owner.
std::string describeOtherUsersEntry(mode_t type, uid_t owner);

} // namespace spout
