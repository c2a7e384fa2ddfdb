#include "SenderScan.h"

#include <algorithm>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "SegmentFile.h"
#include "SenderName.h"
#include "SharedFrameReader.h"

namespace spout {

namespace {

void sortByName(auto& entries) {
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
}

} // namespace

std::string whyPassedOver(const PassedOverSender& sender) {
    return refusalOfOtherUsers(describeOtherUsersEntry(sender.type, sender.owner));
}

SenderScan::SenderScan(size_t entriesPerLook, size_t namesPerLook)
    : entriesPerLook(entriesPerLook), namesPerLook(namesPerLook) {}

SenderScan::~SenderScan() {
    restart();
}

void SenderScan::restart() {
    if (folder)
        closedir(folder);
    folder = nullptr;
}

bool SenderScan::look() {
    others.clear();
    if (!folder) {
        found.clear();
        // Opened anew through the folder's descriptor, never by its path again: a listing of
        // its own, whose place no other listing of the folder moves (a dup would share it).
        const int shared = sharedMemoryFolder().descriptor();
        const int fd = shared >= 0 ? ::openat(shared, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        folder = fd >= 0 ? fdopendir(fd) : nullptr;
        if (!folder) {
            if (fd >= 0)
                ::close(fd);
            return true; // no shared memory that is used: a pass that found nothing
        }
    }
    bool through = false;
    for (size_t entries = 0, names = 0; entries < entriesPerLook && names < namesPerLook; ++entries) {
        const dirent* entry = readdir(folder);
        if (!entry) {
            through = true;
            break;
        }
        if (auto name = decodeSegmentFileName(entry->d_name)) {
            ++names;
            inspect(entry->d_name, std::move(*name));
        }
    }
    if (through)
        restart();
    sortByName(found);
    sortByName(others);
    return through;
}

void SenderScan::inspect(const char* fileName, std::string senderName) {
    struct stat info{};
    if (fstatat(dirfd(folder), fileName, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return; // gone since the folder was read
    if (!TrustedFolder::ownerTaken(info.st_uid, TrustedFolder::Sharing::Shared)) {
        others.push_back({std::move(senderName), info.st_uid, mode_t(info.st_mode & S_IFMT)});
        return;
    }
    // A link or a FIFO of this user's is no sender; only a regular file is worth an open.
    if (!S_ISREG(info.st_mode))
        return;
    SharedFrameReader reader;
    if (reader.open(senderName).empty())
        found.push_back({std::move(senderName), reader.getWidth(), reader.getHeight()});
}

std::vector<SenderInfo> listLiveSenders(std::vector<PassedOverSender>* passedOver) {
    constexpr size_t kAll = std::numeric_limits<size_t>::max();
    SenderScan scan(kAll, kAll);
    scan.look();
    if (passedOver)
        passedOver->insert(passedOver->end(), scan.passedOver().begin(), scan.passedOver().end());
    return scan.live();
}

} // namespace spout
