#pragma once
// One OSC message: an address and a list of typed arguments (32-bit integers, 32-bit floats
// and strings, the three types TUIO uses). A plain value: copy it, append to it, clear it.
// Encoding into bytes is ofxOscPacket's job; sending is ofxOscSender's.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class ofxOscMessage {
public:
    using Argument = std::variant<int32_t, float, std::string>;

    void setAddress(const std::string& address) { this->address = address; }
    const std::string& getAddress() const { return address; }

    void addIntArg(int32_t value) { args.emplace_back(value); }
    void addFloatArg(float value) { args.emplace_back(value); }
    void addStringArg(const std::string& value) { args.emplace_back(value); }

    size_t getNumArgs() const { return args.size(); }
    const std::vector<Argument>& getArgs() const { return args; }
    // The OSC type tag of an argument: 'i', 'f' or 's'; 0 for an index past the end.
    char getArgType(size_t index) const;

    // Empties address and arguments but keeps their storage for the next message.
    void clear();

private:
    std::string address;
    std::vector<Argument> args;
};
