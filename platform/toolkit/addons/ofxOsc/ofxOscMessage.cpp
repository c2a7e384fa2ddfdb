/*
 * Maps each argument's variant alternative, by its position, to its OSC type tag, and empties
 * messages.
 */
#include "ofxOscMessage.h"

char ofxOscMessage::getArgType(size_t index) const {
    if (index >= args.size())
        return 0;
    static constexpr char tags[] = {'i', 'f', 's'};
    return tags[args[index].index()];
}

void ofxOscMessage::clear() {
    address.clear();
    args.clear();
}
