/*
 * Holds one platform receiver or sender per name and tracks its connection and size.
 * Receiver::receive connects on its first call and fills texture on later calls. Sender::send
 * creates the platform sender lazily, recreates it when the size changes and drops it after any
 * failure.
 */
#include "SpoutLib.h"

#include <cstdio>
#include <cstring>

#include "ofLog.h"

namespace SpoutLib {

std::shared_ptr<Receiver> Receiver::create(const std::string& senderName, int glInternalFormat) {
    return std::shared_ptr<Receiver>(new Receiver(senderName, glInternalFormat));
}

// The class zero-fills senderName, so the bytes after the copy, including the last one, stay
// terminators.
Receiver::Receiver(const std::string& name, int format) : glInternalFormat(format) {
    // The buffer holds 255 bytes and the terminator; a longer name is cut.
    std::memcpy(senderName, name.data(), std::min(name.size(), sizeof senderName - 1));
}

bool Receiver::receive(bool invert) {
    if (!connected) {
        // CreateReceiver fills width and height. This call only connects and allocates texture at
        // that size, so the next ReceiveTexture has a target.
        if (!platformReceiver.CreateReceiver(senderName, width, height, false))
            return false;
        std::printf("[%s] '%s' is created %ux%u\n", className.c_str(), ofPrintableText(senderName).c_str(),
                    width, height);
        std::fflush(stdout);
        texture.allocate(int(width), int(height), glInternalFormat);
        connected = true;
        return true;
    }
    const ofTextureData& data = texture.getTextureData();
    // ReceiveTexture can update width and height to the sender's current size; the texture is then
    // reallocated to follow it.
    if (platformReceiver.ReceiveTexture(senderName, width, height, data.textureID, data.textureTarget, invert, 0)) {
        if (int(texture.getWidth()) != int(width) || int(texture.getHeight()) != int(height))
            texture.allocate(int(width), int(height), glInternalFormat);
        return true;
    }
    // Disconnecting makes the next receive try CreateReceiver again.
    texture.clear();
    platformReceiver.ReleaseReceiver();
    connected = false;
    return false;
}

std::string Receiver::getName() const { return senderName; }

std::shared_ptr<Sender> Sender::create(const std::string& senderName) {
    return std::shared_ptr<Sender>(new Sender(senderName));
}

Sender::Sender(const std::string& name) : senderName(name) {}

Sender::~Sender() { release(); }

void Sender::send(ofTexture& texture, bool invert, unsigned int dxgiFormat) {
    if (!texture.isAllocated()) {
        std::printf("[%s] texture is not allocated\n", className.c_str());
        std::fflush(stdout);
        return;
    }
    // For example, going from 640x480 to 1280x720 releases the old sender, stores 1280x720 and
    // lets the block below create a new one.
    if (int(texture.getWidth()) != width || int(texture.getHeight()) != height) {
        release();
        width = int(texture.getWidth());
        height = int(texture.getHeight());
    }
    if (!platformSender) {
        platformSender = std::make_unique<SpoutSender>();
        if (!platformSender->CreateSender(senderName.c_str(), unsigned(width), unsigned(height), dxgiFormat)) {
            reportRefusal(platformSender->GetError());
            release();
            return;
        }
        // Cleared so that a later refusal is printed even when its reason matches the earlier one.
        lastRefusal.clear();
        std::printf("[%s] '%s' is created\n", className.c_str(), ofPrintableText(senderName).c_str());
        std::fflush(stdout);
    }
    const ofTextureData& data = texture.getTextureData();
    // A failed send drops the sender, so the next send creates it afresh.
    if (!platformSender->SendTexture(data.textureID, data.textureTarget, unsigned(width), unsigned(height), invert, 0))
        release();
}

// Creation is tried again at every send; a reason that stays is said once, not per frame.
void Sender::reportRefusal(const std::string& why) {
    // An empty reason prints nothing, and a repeated reason was already printed.
    if (why.empty() || why == lastRefusal)
        return;
    lastRefusal = why;
    std::printf("[%s] '%s' cannot be created: %s\n", className.c_str(), ofPrintableText(senderName).c_str(),
                why.c_str());
    std::fflush(stdout);
}

// Does nothing without a platform sender, so send and the destructor may call it any number of
// times.
void Sender::release() {
    if (!platformSender)
        return;
    platformSender->ReleaseSender(0);
    platformSender.reset();
}

} // namespace SpoutLib
