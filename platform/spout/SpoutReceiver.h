#pragma once
// The platform's texture receiver: connects to a sender of this or another process by name
// and copies its frames into a GL texture of the caller.
//
//   char name[256] = "RESULT";
//   unsigned int w = 0, h = 0;
//   if (receiver.CreateReceiver(name, w, h)) { allocate a w x h texture }
//   receiver.ReceiveTexture(name, w, h, texture.id, GL_TEXTURE_2D, false, 0);
//
// Names: the caller's buffer holds 256 bytes. A name without a terminator within them, or
// one no sender could publish (see SenderName.h), is refused. An empty name (or useActive)
// connects to the first live sender of another process by name order, passing over the names
// given to SetNamesNotChosen, and writes that sender's name into the buffer.
// Only senders of this process's own user are taken (SegmentFile.h). Looking for senders (an
// empty name, SelectSenderPanel) passes over the names that hold another user's files, unopened,
// and says so once per name: "[SpoutReceiver] '<name>' is passed over: it is a file of
// another user (daemon, uid 1); ...". Each such call is one look of the receiver's SenderScan,
// whose cost is bounded however many entries other users leave under /dev/shm. While a pass
// over the folder takes more than one look, an empty name connects to nothing until the pass
// is through (then to the first live sender by name order), and SelectSenderPanel lists the
// senders found so far and says that the list goes on.
// A name that holds something that is not taken (another user's file, a link, a segment that
// its group or others may write, garbage in the header, a stamp from the future, a stopped
// sender, a frame that is never whole) prints "[SpoutReceiver] '<name>' is not taken: <why>"
// once for as long as the same reason lasts; a name under which nothing exists, or only a
// sender that stopped publishing, is waited for silently.
// ReceiveTexture reports the sender's current size through width and height; when
// it differs from the size the caller passed in, nothing is copied and the caller is to
// reallocate its texture (the frame follows at the next call). It returns false once the
// sender is gone (removed, stopped publishing for 2 s, garbage in its segment, or its segment
// made writable for others), printing one line "[SpoutReceiver] '<name>' is gone: <why>";
// the receiver is then disconnected and CreateReceiver may be called again.
// Pixels arrive in the sender's byte order and are uploaded with the matching GL format, so
// the texture shows the sender's colours. Cost per new frame: one copy out of the segment and
// one glTexSubImage2D; a call with no new frame copies nothing, and a steady stream of one
// size allocates nothing.
// Frames are bounded by what the receiving side can use: no side beyond the current GL
// context's largest texture (asked once, at the first call that finds a context current;
// kMaxSideWithoutContext until then) and no more than spout::kMaxReceivedPixels in all. A
// sender whose frames are larger is not connected to, and such a frame from a connected
// sender is not taken: ReceiveTexture returns true and changes nothing (size, texture). Either
// prints one line "[SpoutReceiver] '<name>': a frame of WxH is larger than ...", once for as
// long as the same sender keeps sending that size.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "SenderScan.h"
#include "SharedFrameReader.h"

class SpoutReceiver {
public:
    // Size of the name buffers the operations take.
    static constexpr size_t kNameBufferBytes = 256;
    // The largest side taken while no GL context is current to tell its own.
    static constexpr uint32_t kMaxSideWithoutContext = 8192;

    bool CreateReceiver(char* name, unsigned int& width, unsigned int& height, bool useActive = false);
    bool ReceiveTexture(char* name, unsigned int& width, unsigned int& height, unsigned int textureID = 0,
                        unsigned int textureTarget = 0, bool invert = false, unsigned int hostFBO = 0);
    void ReleaseReceiver();
    // Prints the live senders as console lines; true when there is at least one. The
    // message, when given, is printed first.
    bool SelectSenderPanel(const char* message = nullptr);

    bool IsConnected() const { return reader.isOpen(); }
    // Names that an empty name never connects to, in whichever process they live; a name
    // asked for as such is still connected to.
    void SetNamesNotChosen(std::set<std::string> names) { namesNotChosen = std::move(names); }

private:
    // Gives the reader the limits of the receiving side.
    void applyLimits();
    // What keeps the sender just opened from being connected to, as said after its name;
    // "" when nothing does.
    std::string refusalOfOpened();
    // Prints "[SpoutReceiver] '<name>'" and what follows it once for as long as the same
    // refusal lasts.
    void reportRefusal(const std::string& senderName, const std::string& said);
    // Prints each name of another user that listing passed over, once per name.
    void reportPassedOver(const std::vector<spout::PassedOverSender>& passedOver);

    spout::SharedFrameReader reader;
    spout::SenderScan scan;
    std::set<std::string> namesNotChosen;
    // GL_MAX_TEXTURE_SIZE once a context has told it; 0 until then.
    uint32_t contextMaxSide = 0;
    // The refusal printed last, "" once a frame or a sender was taken again.
    std::string lastRefusal;
    // The passed-over names said so far, at most kMaxPassedOverSaid of them.
    static constexpr size_t kMaxPassedOverSaid = 32;
    std::set<std::string> passedOverSaid;
    bool passedOverCapped = false;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> flipped;
    // What was last uploaded, so a repeated call with no new frame copies nothing.
    unsigned int uploadedTexture = 0;
    uint64_t uploadedFrame = 0;
    bool uploadedInverted = false;
};
