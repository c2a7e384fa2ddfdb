#include "SpoutReceiver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "SenderName.h"
#include "SharedFrame.h"
#include "SharedFrameWriter.h"
#include "TexturePixels.h"
#include "ofLog.h"

bool SpoutReceiver::CreateReceiver(char* name, unsigned int& width, unsigned int& height, bool useActive) {
    ReleaseReceiver();
    if (!name)
        return false;
    size_t length = strnlen(name, kNameBufferBytes);
    if (length == kNameBufferBytes)
        return false; // no terminator within the buffer
    std::string wanted(name, length);
    if (wanted.empty() || useActive) {
        // This process's own senders are never chosen for it: they publish its output, and
        // a receiver stuck on one would never join a real source started later. Nor are the
        // names the caller would refuse as input, whoever publishes them.
        wanted.clear();
        const bool through = scan.look();
        reportPassedOver(scan.passedOver());
        // Only a whole pass tells which live sender comes first; until then the next call
        // goes on with it.
        if (!through)
            return false;
        for (auto& sender : scan.live())
            if (!spout::publishesInThisProcess(sender.name) && !namesNotChosen.count(sender.name)) {
                wanted = sender.name;
                break;
            }
        if (wanted.empty())
            return false;
    }
    applyLimits();
    if (std::string why = reader.open(wanted); !why.empty()) {
        // A name under which nothing lives (nothing at all, or a sender that stopped, which
        // was said when it went) is only waited for; anything else is said once.
        if (reader.getFound() != spout::SegmentFound::Nothing && !reader.foundStoppedSender())
            reportRefusal(wanted, " is not taken: " + why);
        return false;
    }
    if (std::string refused = refusalOfOpened(); !refused.empty()) {
        reportRefusal(wanted, refused);
        reader.close();
        return false;
    }
    lastRefusal.clear();
    // A pass that the listing left half-way would be stale by the time this receiver looks again.
    scan.restart();
    std::memcpy(name, wanted.c_str(), wanted.size() + 1);
    width = reader.getWidth();
    height = reader.getHeight();
    return true;
}

bool SpoutReceiver::ReceiveTexture(char* /*name*/, unsigned int& width, unsigned int& height,
                                   unsigned int textureID, unsigned int textureTarget, bool invert,
                                   unsigned int /*hostFBO*/) {
    if (!reader.isOpen())
        return false;
    applyLimits();
    const std::string senderName = reader.getName();
    switch (reader.read(pixels)) {
    case spout::SharedFrameReader::Result::Gone:
        std::printf("[SpoutReceiver] '%s' is gone: %s\n", ofPrintableText(senderName).c_str(),
                    reader.getError().c_str());
        std::fflush(stdout);
        ReleaseReceiver();
        return false;
    case spout::SharedFrameReader::Result::Refused:
        reportRefusal(reader.getName(), ": " + reader.getError());
        return true;
    case spout::SharedFrameReader::Result::NewFrame:
        lastRefusal.clear();
        break;
    case spout::SharedFrameReader::Result::SameFrame:
        break;
    }
    const uint32_t w = reader.getWidth(), h = reader.getHeight();
    if (w != width || h != height) {
        width = w, height = h;
        uploadedTexture = 0;
        return true;
    }
    const uint64_t frame = reader.getFrame();
    bool upToDate = textureID == uploadedTexture && frame == uploadedFrame && invert == uploadedInverted;
    if (textureID == 0 || frame == 0 || upToDate || pixels.size() != size_t(w) * h * 4)
        return true;
    const uint8_t* rows = pixels.data();
    if (invert) {
        flipped.resize(pixels.size());
        const size_t stride = size_t(w) * 4;
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(flipped.data() + y * stride, pixels.data() + (h - 1 - y) * stride, stride);
        rows = flipped.data();
    }
    if (spout::writeTexturePixels(textureID, textureTarget, w, h, reader.getFormat(), rows)) {
        uploadedTexture = textureID;
        uploadedFrame = frame;
        uploadedInverted = invert;
    }
    return true;
}

std::string SpoutReceiver::refusalOfOpened() {
    if (std::string why = spout::exceedsLimits(reader.getWidth(), reader.getHeight(), reader.getLimits());
        !why.empty())
        return ": " + why;
    if (reader.isMidFrame())
        return " is not taken: it shows no whole frame (its sequence number stays odd, as while a frame is "
               "written)";
    return "";
}

void SpoutReceiver::applyLimits() {
    if (contextMaxSide == 0)
        contextMaxSide = spout::maxTextureSide();
    spout::FrameLimits limits;
    limits.maxSide = contextMaxSide ? std::min(contextMaxSide, spout::kMaxFrameSide) : kMaxSideWithoutContext;
    reader.setLimits(limits);
}

void SpoutReceiver::reportRefusal(const std::string& senderName, const std::string& said) {
    std::string refusal = senderName + '\n' + said;
    if (refusal == lastRefusal)
        return;
    lastRefusal = refusal;
    std::printf("[SpoutReceiver] '%s'%s\n", ofPrintableText(senderName).c_str(), said.c_str());
    std::fflush(stdout);
}

void SpoutReceiver::reportPassedOver(const std::vector<spout::PassedOverSender>& passedOver) {
    for (const auto& sender : passedOver) {
        if (passedOverSaid.count(sender.name))
            continue;
        // Another user can make names without end; the console is not theirs to fill.
        if (passedOverSaid.size() >= kMaxPassedOverSaid) {
            if (!passedOverCapped)
                std::printf("[SpoutReceiver] more names of other users are passed over without a word\n");
            passedOverCapped = true;
            break;
        }
        passedOverSaid.insert(sender.name);
        // The owner's name is looked up here, for a line that is said, never per look.
        std::printf("[SpoutReceiver] '%s' is passed over: %s\n", ofPrintableText(sender.name).c_str(),
                    spout::whyPassedOver(sender).c_str());
    }
    std::fflush(stdout);
}

void SpoutReceiver::ReleaseReceiver() {
    reader.close();
    pixels.clear();
    uploadedTexture = 0;
    uploadedFrame = 0;
}

bool SpoutReceiver::SelectSenderPanel(const char* message) {
    if (message)
        std::printf("[SpoutReceiver] %s\n", ofPrintableText(message).c_str());
    const bool through = scan.look();
    reportPassedOver(scan.passedOver());
    const auto& live = scan.live();
    const char* more =
        through ? "" : " so far (/dev/shm holds more entries than one look reads: the next look reads on)";
    if (live.empty()) {
        std::printf("[SpoutReceiver] no live senders%s\n", more);
    } else {
        std::printf("[SpoutReceiver] live senders%s:\n", more);
        for (auto& sender : live)
            std::printf("[SpoutReceiver]   '%s' %ux%u\n", ofPrintableText(sender.name).c_str(),
                        sender.width, sender.height);
    }
    std::fflush(stdout);
    return !live.empty();
}
