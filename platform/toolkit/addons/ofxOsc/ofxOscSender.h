#pragma once
// Sends OSC bundles as UDP datagrams to one host and port (oscpack's UDP socket).
//
// setup(host, port) resolves the host (a dotted address or a name), opens a socket towards it
// and reports whether that worked; it never throws. A port outside 1..65535, or a host that
// resolves to no address (0.0.0.0 included) or to the broadcast address, is refused. While
// not set up, sendBundle sends nothing and returns false; the caller decides what to tell the
// operator (getError() says why). One bundle is one datagram: bundles longer than a UDP
// datagram can carry are refused, not cut. Whether the peer listens is not known: a datagram
// nobody receives is lost silently.
// Cost: one encoding into a reused buffer and one send system call per bundle.

#include <memory>
#include <string>
#include <vector>

#include "ofxOscBundle.h"

class UdpTransmitSocket;

class ofxOscSender {
public:
    ofxOscSender();
    ~ofxOscSender();
    ofxOscSender(const ofxOscSender&) = delete;
    ofxOscSender& operator=(const ofxOscSender&) = delete;

    // Closes any previous socket first; false (and getError()) when no socket could be opened.
    bool setup(const std::string& host, int port);
    void clear();
    bool isReady() const { return socket != nullptr; }

    // False when not set up, when the bundle cannot be encoded or is too long for a datagram,
    // or when the socket refuses it.
    bool sendBundle(const ofxOscBundle& bundle);

    const std::string& getHost() const { return host; }
    int getPort() const { return port; }
    // Why the last setup or send failed; empty after a success.
    const std::string& getError() const { return error; }

private:
    std::unique_ptr<UdpTransmitSocket> socket;
    std::string host;
    int port = 0;
    std::string error;
    std::vector<char> buffer;
};
