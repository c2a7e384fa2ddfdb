#include "qvTUIO.h"

#include <cmath>
#include <sstream>

#include "ofLog.h"
#include "ofMath.h"
#include "ofNumberText.h"
#include "ofUtils.h"

namespace {

// Reads an int as a formatted stream extraction does: leading blanks skipped, a sign, digits,
// the rest ignored; false when no number comes (or it does not fit an int).
bool readInt(const std::string& text, int& value) {
    const ofLeadingNumber<int> number = ofReadLeadingNumber<int>(text);
    if (!number.read())
        return false;
    value = number.value;
    return true;
}

// Sets a flag for one scope and restores what it was.
struct FlagScope {
    bool& flag;
    bool before;
    explicit FlagScope(bool& f) : flag(f), before(f) { flag = true; }
    ~FlagScope() { flag = before; }
};

// The address a text that passes qvTUIO::isValidIp stands for, as a plain dotted quad: such a
// text may carry a blank in front, a point after or letters after a number, which the system
// resolver would take for a host name and look up (and stall on) instead of using the
// address. Any other text goes to the resolver as it is.
std::string destinationHost(const std::string& text) {
    if (!qvTUIO::isValidIp(text))
        return text;
    std::istringstream in(text);
    std::string part, host;
    while (std::getline(in, part, '.')) {
        int value = 0;
        readInt(part, value);
        host += (host.empty() ? "" : ".") + std::to_string(value);
    }
    return host;
}

bool strictlyInside(const ofRectangle& area, float x, float y) {
    return area.getMinX() < x && x < area.getMaxX() && area.getMinY() < y && y < area.getMaxY();
}

// TUIO angles lie in [0, 2 pi), and clients keep the angle brought into that range: one sent
// outside it never equals the kept one, so a client sees the blob turn in every frame and
// works out its motion itself instead of reading X and Y. The float nearest 2 pi lies above it,
// so a small negative angle that rounds up to it is sent as 0 (the same direction), and so is
// -0.
float tuioAngle(double radians) {
    double a = std::fmod(radians, TWO_PI);
    if (a < 0)
        a += TWO_PI;
    const float sent = float(a);
    return double(sent) < TWO_PI ? sent + 0.0f : 0.0f;
}

} // namespace

qvTUIO::qvTUIO() {
    ipText.set("IP", ip);
    portText.set("Port", std::to_string(port));
    flipHorizontally.set("flip horizontally", false);
    flipVertically.set("flip vertically", false);
    hotArea2dBlb.set("hotarea 2d blb", ofRectangle(0, 0, 1, 1), ofRectangle(0, 0, 0, 0), ofRectangle(0, 0, 1, 1));
    hotArea2dObj.set("hotarea 2d obj", ofRectangle(0, 0, 1, 1), ofRectangle(0, 0, 0, 0), ofRectangle(0, 0, 1, 1));
    group.setName("TUIO");
    group.add(ipText);
    group.add(portText);
    group.add(flipHorizontally);
    group.add(flipVertically);
    group.add(hotArea2dBlb);
    group.add(hotArea2dObj);
}

qvTUIO::~qvTUIO() {
    stopSending();
    if (listenersAdded) {
        ipText.removeListener(this, &qvTUIO::onAddressChanged, OF_EVENT_ORDER_AFTER_APP);
        portText.removeListener(this, &qvTUIO::onAddressChanged, OF_EVENT_ORDER_AFTER_APP);
    }
}

bool qvTUIO::isValidIp(const std::string& text) {
    std::istringstream in(text);
    std::string part;
    int parts = 0;
    while (std::getline(in, part, '.')) {
        int value = 0;
        if (!readInt(part, value) || value < 0 || value > 255)
            return false;
        ++parts;
    }
    return parts == 4;
}

bool qvTUIO::isValidPort(const std::string& text) {
    int value = 0;
    return readInt(text, value) && value >= 0 && value <= 65535;
}

void qvTUIO::logDestinationChecks(const std::string& address, int portNumber) const {
    if (!isValidIp(address)) {
        ofLogError("qvTUIO") << "Wrong IP format \"" << ofPrintableText(address) << "\"";
        // The text is used all the same: a host name such as "localhost" may well work, so
        // the operator is told what the check wants and where the frames go instead.
        ofLogNotice("qvTUIO") << "An IP is four numbers from 0 to 255 joined by \".\", such as 127.0.0.1; \""
                              << ofPrintableText(address)
                              << "\" is used as it stands, as a host name for the system to look up, "
                              << "and TUIO goes to the address that gives";
    }
    if (portNumber < 0 || portNumber > 65535)
        ofLogError("qvTUIO") << "Wrong range of port\"" << portNumber << "\"";
}

// The last steps of both set-ups: edits are checked from now on, and the socket goes towards
// the applied destination (the checks above only log). The frame counter goes on rising.
void qvTUIO::applyDestination() {
    if (!listenersAdded) {
        ipText.addListener(this, &qvTUIO::onAddressChanged, OF_EVENT_ORDER_AFTER_APP);
        portText.addListener(this, &qvTUIO::onAddressChanged, OF_EVENT_ORDER_AFTER_APP);
        listenersAdded = true;
    }
    const std::string host = destinationHost(ip);
    // The clients that sending leaves let go of their touches; the same destination applied
    // again keeps them.
    if (host != sender.getHost() || port != sender.getPort())
        stopSending();
    if (!sender.setup(host, port))
        ofLogError("qvTUIO") << "Cannot send to \"" << ofPrintableText(ip) << "\" port " << portShown()
                             << ": " << ofPrintableText(sender.getError())
                             << "; nothing is sent until a usable destination is set";
}

// The port as the operator wrote it when that text is not the number it was read as: a
// text that is no number ("http", "") is read as 0.
std::string qvTUIO::portShown() const {
    const std::string number = std::to_string(port);
    if (portText.get() == number)
        return number;
    return "\"" + ofPrintableText(portText.get()) + "\" (read as " + number + ")";
}

void qvTUIO::setup() {
    ip = ipText.get();
    port = ofToInt(portText.get());
    logDestinationChecks(ip, port);
    applyDestination();
}

void qvTUIO::setup(std::string address, int portNumber) {
    logDestinationChecks(address, portNumber);
    ip = std::move(address);
    port = portNumber;
    {
        FlagScope writing(writingAddress);
        ipText.set(ip);
        portText.set(std::to_string(port));
    }
    applyDestination();
}

void qvTUIO::onAddressChanged(std::string&) {
    if (writingAddress)
        return;
    FlagScope writing(writingAddress);
    bool ipValid = isValidIp(ipText.get());
    if (!ipValid)
        ipText.set(ip);
    if (!isValidPort(portText.get())) {
        portText.set(std::to_string(port));
        if (!ipValid)
            return;
    }
    setup(ipText.get(), ofToInt(portText.get()));
}

void qvTUIO::setSize(float w, float h) {
    width = w;
    height = h;
}

void qvTUIO::send2Dblb(const std::map<int, qvBlob>& blobs) {
    // Wraps instead of overflowing after 2^31 frames (over a year at 60 frames per second).
    frame = int32_t(uint32_t(frame) + 1u);
    sendProfile("2Dblb", sender, blobs, frame, width, height, flipHorizontally, flipVertically, hotArea2dBlb);
    sending = sending || sender.isReady();
}

void qvTUIO::stopSending() {
    if (!sending)
        return;
    send2Dblb({});
    sending = false;
}

void qvTUIO::sendProfile(const std::string& profile, ofxOscSender& oscSender, const std::map<int, qvBlob>& blobs,
                         int frameNumber, float w, float h, bool flipH, bool flipV, const ofRectangle& hotArea) {
    // A destination that could not be set up has been reported once already.
    if (!oscSender.isReady())
        return;
    TuioFrame packed = encodeProfile(profile, blobs, frameNumber, w, h, flipH, flipV, hotArea);
    reportCapping(packed);
    for (const auto& bundle : packed.bundles)
        oscSender.sendBundle(bundle);
}

void qvTUIO::reportCapping(const TuioFrame& packed) {
    bool capped = packed.sent < packed.offered;
    if (capped && !capping)
        ofLogWarning("qvTUIO") << "A frame holds " << packed.offered << " blobs, more than "
                               << tuioFrameBundles << " bundles of " << tuioBundleLimit
                               << " bytes carry: only the " << packed.sent
                               << " with the oldest identifiers are sent, until all fit again";
    capping = capped;
}

TuioFrame qvTUIO::encodeProfile(const std::string& profile, const std::map<int, qvBlob>& blobs,
                                int frameNumber, float w, float h, bool flipH, bool flipV,
                                const ofRectangle& hotArea) {
    const std::string address = "/tuio/" + profile;
    ofxOscMessage alive;
    alive.setAddress(address);
    alive.addStringArg("alive");
    ofxOscMessage fseq;
    fseq.setAddress(address);
    fseq.addStringArg("fseq");
    fseq.addIntArg(frameNumber);

    std::vector<ofxOscMessage> sets;
    sets.reserve(blobs.size());
    for (const auto& entry : blobs) {
        const qvBlob& blob = entry.second;
        if (blob.centroid.x == 0 && blob.centroid.y == 0)
            continue;
        ofxOscMessage set;
        set.setAddress(address);
        set.addStringArg("set");
        if (add2DblbSet(set, entry, w, h, flipH, flipV, hotArea)) {
            sets.push_back(std::move(set));
            alive.addIntArg(blob.id);
        }
    }
    return packTuioFrame(std::move(sets), alive, fseq);
}

bool qvTUIO::add2DblbSet(ofxOscMessage& message, const std::pair<const int, qvBlob>& entry, float w, float h,
                         bool flipH, bool flipV, const ofRectangle& hotArea) {
    const qvBlob& blob = entry.second;
    message.addIntArg(blob.id);
    // Without a size a coordinate stays in pixels.
    float x = w != 0 ? blob.centroid.x / w : blob.centroid.x;
    float y = h != 0 ? blob.centroid.y / h : blob.centroid.y;
    if (!strictlyInside(hotArea, x, y))
        return false;
    if (flipH)
        x = 1 - x;
    if (flipV)
        y = 1 - y;
    double angle = blob.angle;
    if (flipV)
        angle = PI - angle;
    if (flipH)
        angle = -angle;

    message.addFloatArg(x);
    message.addFloatArg(y);
    message.addFloatArg(tuioAngle(angle));
    message.addFloatArg(blob.box.width / w);
    message.addFloatArg(blob.box.height / h);
    message.addFloatArg(blob.area / w / h);
    // The motion is mirrored with the position, so that it points where the sent touch moves.
    message.addFloatArg((flipH ? -blob.displacement.x : blob.displacement.x) / w);
    message.addFloatArg((flipV ? -blob.displacement.y : blob.displacement.y) / h);
    message.addFloatArg(0);
    message.addFloatArg(blob.speed / w / h);
    message.addFloatArg(0);
    return true;
}
