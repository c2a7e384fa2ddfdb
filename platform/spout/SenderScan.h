#pragma once
// The registry of senders: the live senders of this user under /dev/shm, found a bounded share
// of the folder at a time.
//
//   spout::SenderScan scan;
//   bool through = scan.look();          // once a second, say
//   say(scan.passedOver());              // other users' names this look came across
//   if (through) choose(scan.live());    // every live sender of this user, in name order
//
// Any local user may leave entries under /dev/shm, as many as they like, and a look that the
// main loop makes must not grow with them. So a pass over the folder is made in looks: one
// look reads at most `entriesPerLook` entries (kEntriesPerLook), of which at most
// `namesPerLook` (kNamesPerLook) bear a sender's name and are looked at closer. The folder
// stays open between the looks of one pass, and each look goes on where the last one stopped;
// with fewer entries than that, as on any ordinary machine, one look is a whole pass.
// The folder is the shared-memory folder as SegmentFile.h opens it, once, and is listed through
// its descriptor. Who owns a name is asked of it (fstatat, never following a link) before
// anything is opened: an entry of another user is passed over unopened, and no owner's name
// is looked up (whyPassedOver does that, for the few names that are said). Only regular files
// of this user are opened, as senders (SharedFrameReader::open), to read their header.
// Cost of one look: at most entriesPerLook directory entries read, namesPerLook fstatat
// calls, and one open and header read per segment of this user.

#include <cstddef>
#include <cstdint>
#include <dirent.h>
#include <string>
#include <sys/types.h>
#include <vector>

namespace spout {

struct SenderInfo {
    std::string name;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A name that the registry passed over because what it holds belongs to another user.
struct PassedOverSender {
    std::string name;
    uid_t owner = 0;
    mode_t type = 0; // of the entry, as the folder tells it (S_IFREG, S_IFLNK, ...)
};

// "it is a file of another user (daemon, uid 1); only senders of this user are taken". It
// looks the owner up in the user database: for a line that is said, not for every entry.
std::string whyPassedOver(const PassedOverSender& sender);

class SenderScan {
public:
    static constexpr size_t kEntriesPerLook = 8192;
    static constexpr size_t kNamesPerLook = 1024;

    explicit SenderScan(size_t entriesPerLook = kEntriesPerLook, size_t namesPerLook = kNamesPerLook);
    ~SenderScan();
    SenderScan(const SenderScan&) = delete;
    SenderScan& operator=(const SenderScan&) = delete;

    // Goes on with the pass under way, or starts one, for at most one look's share of the
    // folder; true when the pass is through.
    bool look();
    // Drops the pass under way: the next look starts again at the folder's first entry.
    void restart();
    // This user's live senders found in the pass so far, in name order; all of them once
    // look() said the pass is through (until the next look starts a new one).
    const std::vector<SenderInfo>& live() const { return found; }
    // The names of other users' entries that the last look came across, in name order.
    const std::vector<PassedOverSender>& passedOver() const { return others; }

private:
    void inspect(const char* fileName, std::string senderName);

    size_t entriesPerLook;
    size_t namesPerLook;
    DIR* folder = nullptr; // open while a pass is under way
    std::vector<SenderInfo> found;
    std::vector<PassedOverSender> others;
};

// A whole pass at once, over every entry of the folder however many there are, with the other
// users' names it passed over added to `passedOver`, when given, in name order. For tools and
// tests that want the whole picture; the program looks with a SenderScan.
std::vector<SenderInfo> listLiveSenders(std::vector<PassedOverSender>* passedOver = nullptr);

} // namespace spout
