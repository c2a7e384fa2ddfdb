#include "ofxOscSender.h"

#include <exception>

#include "ip/NetworkingUtils.h"
#include "ip/UdpSocket.h"
#include "ofUtils.h"
#include "ofxOscPacket.h"

ofxOscSender::ofxOscSender() = default;
ofxOscSender::~ofxOscSender() = default;

bool ofxOscSender::setup(const std::string& hostText, int portNumber) {
    clear();
    host = hostText;
    port = portNumber;
    if (portNumber < 1 || portNumber > 65535) {
        error = "port " + std::to_string(portNumber) + " is not a destination port (1 to 65535)";
        return false;
    }
    // A blank typed around an address is not part of it; the resolver would reject the text.
    std::string name = ofTrim(hostText);
    // oscpack's resolver answers 0 for a name it cannot resolve, which is also 0.0.0.0:
    // neither is a place to send to.
    unsigned long address = GetHostByName(name.c_str());
    if (address == 0) {
        error = "\"" + hostText + "\" resolves to no address";
        return false;
    }
    // oscpack reads 255.255.255.255 as "any address" and would send to this machine instead.
    if (address == IpEndpointName::ANY_ADDRESS) {
        error = "\"" + hostText + "\" is the broadcast address, which is not supported";
        return false;
    }
    try {
        socket = std::make_unique<UdpTransmitSocket>(IpEndpointName(address, portNumber));
    } catch (const std::exception& e) {
        error = e.what();
        while (!error.empty() && (error.back() == '\n' || error.back() == ' '))
            error.pop_back();
        socket.reset();
        return false;
    }
    error.clear();
    return true;
}

void ofxOscSender::clear() {
    socket.reset();
    error.clear();
}

bool ofxOscSender::sendBundle(const ofxOscBundle& bundle) {
    if (!socket) {
        error = "not set up";
        return false;
    }
    size_t size = ofxOscEncode(bundle, buffer);
    if (size == 0) {
        error = "bundle cannot be encoded";
        return false;
    }
    if (size > ofxOscMaxDatagramSize) {
        error = "bundle of " + std::to_string(size) + " bytes is longer than a UDP datagram";
        return false;
    }
    try {
        socket->Send(buffer.data(), size);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    error.clear();
    return true;
}
