#pragma once
// An OSC bundle of messages, sent as one packet with the time tag "immediately".

#include <vector>

#include "ofxOscMessage.h"

class ofxOscBundle {
public:
    void addMessage(const ofxOscMessage& message) { messages.push_back(message); }
    void addMessage(ofxOscMessage&& message) { messages.push_back(std::move(message)); }

    size_t getMessageCount() const { return messages.size(); }
    const ofxOscMessage& getMessageAt(size_t index) const { return messages.at(index); }
    const std::vector<ofxOscMessage>& getMessages() const { return messages; }

    void clear() { messages.clear(); }

private:
    std::vector<ofxOscMessage> messages;
};
