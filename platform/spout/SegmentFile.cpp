/*
 * Opens a segment by its shared-memory name inside the shared-memory folder, which is opened once
 * and kept for the process, and turns the folder's verdict on the entry into an OpenedSegment.
 * This user's own segment comes back with its descriptor; any other entry comes back with its
 * owner and a description the operator can read. The helpers that describe writers, users and
 * other users' entries build those descriptions.
 */
#include "SegmentFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace spout {

namespace {

using Found = TrustedFolder::Found;

// Fills the fields that every outcome shares; fd stays -1 and mode stays 0 unless the caller sets
// them afterwards.
OpenedSegment found(Found what, uid_t owner, std::string description) {
    OpenedSegment result;
    result.found = what;
    result.owner = owner;
    result.what = std::move(description);
    return result;
}

// What an entry that is not taken is, for the operator.
std::string described(const TrustedFolder::Entry& entry) {
    if (entry.found == Found::OtherUsers)
        return describeOtherUsersEntry(entry.info.st_mode, entry.info.st_uid);
    // An entry that opened without error, or a link, is explained by its kind alone; only a failed
    // open adds the system's error text.
    if (entry.error == 0 || S_ISLNK(entry.info.st_mode))
        return entryKind(entry.info.st_mode);
    return std::string(S_ISREG(entry.info.st_mode) ? "a file" : "an entry") + " that cannot be opened (" +
           std::strerror(entry.error) + ")";
}

} // namespace

// It is sticky and every user may write into it, so only this user's own entries are taken
// there, never through a link.
const TrustedFolder& sharedMemoryFolder() {
    static const TrustedFolder folder(kShmFolder, TrustedFolder::Sharing::Shared);
    return folder;
}

std::string segmentEntryName(const std::string& shmName) {
    // A leading '/' is dropped only when it is the name's sole slash, so "/tactilon-spout-x" gives
    // "tactilon-spout-x", while "/a/b" is kept whole.
    return shmName.substr(shmName.rfind('/') == 0 ? 1 : 0);
}

std::string refusalOfWriters(mode_t mode) {
    const mode_t writers = mode & (S_IWGRP | S_IWOTH);
    if (writers == 0)
        return "";
    char bits[8];
    // Keeps only the permission and special bits, so a regular file's mode 0100666 prints as
    // "0666".
    std::snprintf(bits, sizeof bits, "%04o", unsigned(mode & 07777));
    // Others are tested before the group, so a mode that lets both write, such as 0666, is
    // reported as "others".
    return std::string(writers & S_IWOTH ? "others" : "its group") + " can write into it (mode " + bits +
           "); only a segment that this user alone can write is taken";
}

std::string describeUser(uid_t uid) {
    return ::describeUser(uid);
}

std::string describeOtherUsersEntry(mode_t type, uid_t owner) {
    return std::string(entryKind(type)) + " of another user (" + describeUser(owner) + ")";
}

OpenedSegment openOwnSegment(const std::string& shmName) {
    const TrustedFolder& folder = sharedMemoryFolder();
    // When the folder cannot be used, no entry is opened; the owner stays 0 and the folder's own
    // refusal goes into the description.
    if (!folder.isTrusted())
        return found(Found::Unusable, 0,
                     std::string("an entry of a shared-memory folder that is not used (") + folder.refusal() +
                         ")");
    TrustedFolder::Entry entry = folder.open(segmentEntryName(shmName));
    switch (entry.found) {
    case Found::Nothing:
        return found(Found::Nothing, 0, "nothing");
    case Found::Taken: {
        OpenedSegment result = found(Found::Taken, entry.info.st_uid, "");
        // The entry's descriptor is handed to the caller through release(), and this is the only
        // outcome that carries one.
        result.fd = entry.release();
        return result;
    }
    case Found::OtherUsers:
        return found(Found::OtherUsers, entry.info.st_uid, described(entry));
    case Found::Unusable:
        break;
    }
    // Only an unusable entry also records its mode.
    OpenedSegment result = found(Found::Unusable, entry.info.st_uid, described(entry));
    result.mode = entry.info.st_mode;
    return result;
}

} // namespace spout
