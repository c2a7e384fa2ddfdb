#include "TuioBundles.h"

#include <type_traits>
#include <variant>

#include "ofxOscPacket.h"

namespace {

constexpr size_t bundleHead = 16; // "#bundle" and the time tag
constexpr size_t elementHead = 4; // the size before each message

size_t elementSize(const ofxOscMessage& message) {
    return elementHead + ofxOscEncodedSize(message);
}

// The alive message of the first n identifiers.
ofxOscMessage leadingAlive(const ofxOscMessage& alive, size_t n) {
    ofxOscMessage leading;
    leading.setAddress(alive.getAddress());
    const auto& args = alive.getArgs();
    for (size_t i = 0; i < args.size() && i <= n; ++i)
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int32_t>)
                    leading.addIntArg(value);
                else if constexpr (std::is_same_v<T, float>)
                    leading.addFloatArg(value);
                else
                    leading.addStringArg(value);
            },
            args[i]);
    return leading;
}

// Shares the first n sets out among bundles of at most limit bytes, each closed by alive and
// fseq, and returns how many bundles that takes: 0 when alive and fseq, or one set beside
// them, do not fit. With out, the bundles are made there and the sets moved into them;
// without, they are only counted.
size_t share(std::vector<ofxOscMessage>& sets, size_t n, const ofxOscMessage& alive,
             const ofxOscMessage& fseq, size_t limit, std::vector<ofxOscBundle>* out) {
    const size_t closed = bundleHead + elementSize(alive) + elementSize(fseq);
    if (closed > limit)
        return 0;
    const size_t room = limit - closed;
    size_t bundles = 1, used = 0;
    ofxOscBundle bundle;
    auto close = [&] {
        if (!out)
            return;
        bundle.addMessage(alive);
        bundle.addMessage(fseq);
        out->push_back(std::move(bundle));
        bundle.clear();
    };
    for (size_t i = 0; i < n; ++i) {
        size_t size = elementSize(sets[i]);
        if (size > room)
            return 0;
        if (used + size > room) {
            close();
            ++bundles;
            used = 0;
        }
        used += size;
        if (out)
            bundle.addMessage(std::move(sets[i]));
    }
    close();
    return bundles;
}

} // namespace

TuioFrame packTuioFrame(std::vector<ofxOscMessage> sets, const ofxOscMessage& alive,
                        const ofxOscMessage& fseq, size_t bundleLimit, size_t maxBundles) {
    TuioFrame frame;
    frame.offered = sets.size();
    auto fits = [&](size_t n) {
        size_t bundles = share(sets, n, leadingAlive(alive, n), fseq, bundleLimit, nullptr);
        return bundles > 0 && bundles <= maxBundles;
    };
    // Fewer sets with a shorter alive list never take more bundles, so the sets that fit are
    // a leading run, found by halving; a frame that fits whole (the usual case) needs no search.
    size_t fitting = sets.size();
    if (!fits(fitting)) {
        if (!fits(0))
            return frame;
        size_t low = 0, high = fitting; // fits(low), not fits(high)
        while (high - low > 1) {
            size_t middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
        fitting = low;
    }
    frame.sent = fitting;
    share(sets, fitting, leadingAlive(alive, fitting), fseq, bundleLimit, &frame.bundles);
    return frame;
}
