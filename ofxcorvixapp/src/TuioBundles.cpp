#include "TuioBundles.h"

#include "ofxOscPacket.h"

namespace {

constexpr size_t bundleHead = 16;  // "#bundle" and the time tag
constexpr size_t elementHead = 4;  // the size before each message

// Shares the sets out among bundles of at most limit bytes, moving them there; false, with
// the sets untouched, when a set does not fit beside alive and fseq even in a bundle of its
// own.
bool share(std::vector<ofxOscMessage>& sets, const ofxOscMessage& alive, const ofxOscMessage& fseq,
           size_t limit, std::vector<ofxOscBundle>& bundles) {
    const size_t closing = 2 * elementHead + ofxOscEncodedSize(alive) + ofxOscEncodedSize(fseq);
    bundles.clear();
    ofxOscBundle bundle;
    size_t size = bundleHead + closing;
    size_t count = 0;
    auto close = [&] {
        bundle.addMessage(alive);
        bundle.addMessage(fseq);
        bundles.push_back(std::move(bundle));
        bundle.clear();
        size = bundleHead + closing;
        count = 0;
    };
    if (size > limit)
        return false;
    for (const auto& set : sets)
        if (bundleHead + closing + elementHead + ofxOscEncodedSize(set) > limit)
            return false;
    for (auto& set : sets) {
        size_t setSize = elementHead + ofxOscEncodedSize(set);
        if (size + setSize > limit && count > 0)
            close();
        bundle.addMessage(std::move(set));
        size += setSize;
        ++count;
    }
    close();
    return true;
}

} // namespace

std::vector<ofxOscBundle> packTuioFrame(std::vector<ofxOscMessage> sets, const ofxOscMessage& alive,
                                        const ofxOscMessage& fseq, size_t bundleLimit) {
    std::vector<ofxOscBundle> bundles;
    if (share(sets, alive, fseq, bundleLimit, bundles))
        return bundles;
    if (bundleLimit < ofxOscMaxDatagramSize && share(sets, alive, fseq, ofxOscMaxDatagramSize, bundles))
        return bundles;
    bundles.clear();
    return bundles;
}
