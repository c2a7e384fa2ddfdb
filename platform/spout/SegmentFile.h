#pragma once
// Opening a segment of this layer by its shared-memory name, before anything in it is
// trusted or replaced.
//
// Only a regular file of this process's effective user is opened, relative to the shared-
// memory folder opened once, by the rules of a shared folder (TrustedFolder.h). Another
// user's segment, readable or not, could hand this program frames that nobody here made; root
// passes every permission check, so ownership is checked on the opened descriptor (fstat),
// never through the path, which another process could change in between. A link is never
// followed and a FIFO or device never waited on (O_NONBLOCK). When the name holds something
// else, the entry is described (its type and owner, looked up only to say so) so that
// callers can tell the operator why the name is not used.

#include <string>
#include <sys/types.h>

namespace spout {

// Where the system keeps POSIX shared memory: "/dev/shm" + a name from encodeSenderName.
constexpr const char* kShmFolder = "/dev/shm";

// What a shared-memory name holds.
enum class SegmentFound {
    Nothing,    // no entry under the name
    OtherUsers, // an entry of another user: a file, a link or anything else
    Unusable,   // an entry of this user that is no readable regular file (a link, a FIFO, ...)
    Segment,    // a regular file of this user, opened
};

struct OpenedSegment {
    int fd = -1; // read-only and non-blocking while `found` is Segment, else -1
    SegmentFound found = SegmentFound::Nothing;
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
