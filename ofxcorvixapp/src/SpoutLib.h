#pragma once
// Named texture senders and receivers for the tracking application and the front end, over
// the platform's SpoutSender / SpoutReceiver.
//
//   auto sender = SpoutLib::Sender::create("RESULT");
//   sender->send(texture, false, 87);            // every frame
//
//   auto receiver = SpoutLib::Receiver::create("tactilon-send", GL_RGBA8);
//   if (receiver->receive(false)) use(receiver->texture);
//
// Sender: creates its platform sender at the first send, again whenever the texture's size
// changes (printing "[SpoutLib::Sender] '<name>' is created" each time), and drops it after
// any failure so that the next send starts afresh. An unallocated texture prints
// "[SpoutLib::Sender] texture is not allocated" and changes nothing. A creation the platform
// refuses for a reason the operator can act on (the name is taken by another user's file or
// link, the system is out of shared memory) prints "[SpoutLib::Sender] '<name>' cannot be
// created: <why>" once for as long as the same reason lasts; a name that a live sender of
// this user holds is waited for without a line.
// Receiver: connects at the first receive ("[SpoutLib::Receiver] '<name>' is created WxH"),
// allocating `texture` at the sender's size; follows size changes by reallocating without a
// line; when the sender is gone it clears the texture, disconnects and returns false, and the
// next receive tries to connect again. Names longer than 255 bytes are cut to 255. Other
// processes' names are printed with control bytes escaped.
// Cost: see SpoutSender / SpoutReceiver (one texture read-back or upload per frame).
// Both run on the main thread, in the GL context that is current at the call.

#include <memory>
#include <string>

#include "SpoutReceiver.h"
#include "SpoutSender.h"
#include "ofTexture.h"

namespace SpoutLib {

class Receiver {
public:
    static std::shared_ptr<Receiver> create(const std::string& senderName, int glInternalFormat);
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Connected now, or a frame was received.
    bool receive(bool invert);
    std::string getName() const;

private:
    Receiver(const std::string& senderName, int glInternalFormat);

    std::string className = "SpoutLib::Receiver";
    bool connected = false;
    char senderName[SpoutReceiver::kNameBufferBytes] = {};

public:
    SpoutReceiver platformReceiver;

private:
    unsigned int width = 0;
    unsigned int height = 0;
    int glInternalFormat;

public:
    ofTexture texture;
};

class Sender {
public:
    static std::shared_ptr<Sender> create(const std::string& senderName);
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void send(ofTexture& texture, bool invert, unsigned int dxgiFormat);
    void release();

private:
    explicit Sender(const std::string& senderName);
    void reportRefusal(const std::string& why);

    std::string className = "SpoutLib::Sender";
    std::unique_ptr<SpoutSender> platformSender;
    std::string senderName;
    int width = 0;
    int height = 0;
    // Why the last creation failed, as printed; "" once a creation succeeds.
    std::string lastRefusal;
};

} // namespace SpoutLib
