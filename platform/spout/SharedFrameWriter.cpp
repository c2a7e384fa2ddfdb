#include "SharedFrameWriter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "SegmentFile.h"
#include "SenderName.h"
#include "SharedFrameReader.h"

namespace spout {

namespace {

// The names this process's open writers publish under.
std::mutex ownNamesMutex;
std::multiset<std::string> ownNames;

void addOwnName(const std::string& name) {
    std::lock_guard<std::mutex> lock(ownNamesMutex);
    ownNames.insert(name);
}

void removeOwnName(const std::string& name) {
    std::lock_guard<std::mutex> lock(ownNamesMutex);
    auto at = ownNames.find(name);
    if (at != ownNames.end())
        ownNames.erase(at);
}

} // namespace

bool publishesInThisProcess(const std::string& senderName) {
    std::lock_guard<std::mutex> lock(ownNamesMutex);
    return ownNames.count(senderName) > 0;
}

SharedFrameWriter::~SharedFrameWriter() { close(); }

std::string SharedFrameWriter::create(const std::string& name, uint32_t width, uint32_t height,
                                      uint32_t format) {
    close();
    heldByLiveSender = false;
    auto encoded = encodeSenderName(name);
    if (!encoded)
        return "the sender name is empty or too long";
    if (!isSupportedFormat(format))
        return "unsupported format " + std::to_string(format);
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return "bad size " + std::to_string(width) + "x" + std::to_string(height);

    const TrustedFolder& folder = sharedMemoryFolder();
    if (!folder.isTrusted())
        return "cannot create the segment: the shared-memory folder is not used (" + folder.refusal() + ")";
    const int dir = folder.descriptor();
    const std::string entry = segmentEntryName(*encoded);
    // Another user's entry is never removed, not even by root: it is that user's file.
    OpenedSegment there = openOwnSegment(*encoded);
    if (there.fd >= 0)
        ::close(there.fd);
    if (there.found == TrustedFolder::Found::OtherUsers)
        return "the name is taken by " + there.what + ", which is left alone";
    {
        SharedFrameReader existing;
        if (existing.open(name).empty()) {
            heldByLiveSender = true;
            return "a live sender already publishes under this name";
        }
    }
    // Whatever else this user left under the name is a dead sender's segment or garbage:
    // replace it. (In the sticky shared-memory folder no other user can swap it meanwhile.)
    if (there.found != TrustedFolder::Found::Nothing)
        ::unlinkat(dir, entry.c_str(), 0);

    // What shm_open does under the folder's path (a segment is a file there, as readers open
    // it), done in the folder opened once: made exclusively, never through a link.
    int created = ::openat(dir, entry.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (created < 0)
        return std::string("cannot create the segment: ") + std::strerror(errno);
    SharedFrameHeader fresh = makeHeader(width, height, format);
    struct stat info{};
    if (ftruncate(created, off_t(sizeof fresh + fresh.pixelBytes)) != 0 || fstat(created, &info) != 0) {
        std::string why = std::string("cannot size the segment: ") + std::strerror(errno);
        ::close(created);
        ::unlinkat(dir, entry.c_str(), 0);
        return why;
    }
    fd = created;
    senderName = name;
    shmName = *encoded;
    header = fresh;
    device = info.st_dev;
    inode = info.st_ino;
    addOwnName(senderName);
    if (!writeHeader()) {
        close();
        return "cannot write the segment's header";
    }
    return "";
}

bool SharedFrameWriter::publish(const uint8_t* pixels, size_t rowBytes, bool flipRows) {
    if (fd < 0 || !pixels || rowBytes < header.stride)
        return false;
    const uint8_t* source = pixels;
    if (flipRows || rowBytes != header.stride) {
        packed.resize(header.pixelBytes);
        for (uint32_t y = 0; y < header.height; ++y) {
            uint32_t from = flipRows ? header.height - 1 - y : y;
            std::memcpy(packed.data() + size_t(y) * header.stride, pixels + from * rowBytes, header.stride);
        }
        source = packed.data();
    }
    ++header.sequence; // odd: a frame is being written
    bool written = writeHeader() && writeAll(source, header.pixelBytes, sizeof header);
    ++header.frame;
    header.publishedNanos = monotonicNanos();
    ++header.sequence; // even again: the frame is whole
    return writeHeader() && written;
}

void SharedFrameWriter::close() {
    if (fd < 0)
        return;
    // Remove the name only while it still designates this writer's segment. In the sticky
    // folder no other user can swap the entry between the look and the removal.
    const int dir = sharedMemoryFolder().descriptor();
    const std::string entry = segmentEntryName(shmName);
    struct stat info{};
    if (fstatat(dir, entry.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_dev == device && info.st_ino == inode)
        ::unlinkat(dir, entry.c_str(), 0);
    ::close(fd);
    fd = -1;
    removeOwnName(senderName);
    senderName.clear();
    shmName.clear();
    header = {};
}

bool SharedFrameWriter::writeHeader() { return writeAll(&header, sizeof header, 0); }

bool SharedFrameWriter::writeAll(const void* bytes, size_t count, off_t offset) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = pwrite(fd, at, count, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n, offset += n, count -= size_t(n);
    }
    return true;
}

} // namespace spout
