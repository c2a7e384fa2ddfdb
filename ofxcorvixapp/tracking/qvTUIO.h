#pragma once
// Sends the tracked blobs to TUIO 1.1 clients as "2Dblb" messages over OSC/UDP.
//
// Every send2Dblb() counts a frame and sends it: one "set" message per blob whose normalised
// centroid lies strictly inside "hotarea 2d blb" (in ascending identifier order; a blob at
// exactly (0, 0) pixels is never sent), then "alive" with their identifiers, then "fseq" with
// the frame counter, all at /tuio/2Dblb. A frame normally is one bundle; one that would pass
// 4096 bytes (more than 45 blobs) is shared out among several bundles that each carry the
// full alive list and the same fseq, at most 16 of them; a frame of more blobs than those
// carry (384) sends the oldest identifiers only, and says so once per such episode as a
// warning under "qvTUIO" (TuioBundles.h). Positions, sizes and motion are divided by the size
// given with setSize(); "flip horizontally" / "flip vertically" mirror x, y, the angle and
// the motion X, Y. The angle is sent brought into [0, 2 pi), as TUIO defines it.
//
// Clients never let go of a blob on their own, so whenever sending stops or leaves a
// destination, that destination gets one empty frame (alive without identifiers, then fseq):
// stopSending() (at the application's exit, when its TUIO switch goes off, and at
// destruction) and before a set-up moves the socket elsewhere. The frame counter rises over
// the whole life of the sender, across destinations: a client drops a frame whose fseq is
// below the last one it read (unless the gap passes 100), so a restart would lose frames.
//
// Parameters, group "TUIO": "IP" ("127.0.0.1") and "Port" ("3333") as texts, "flip
// horizontally", "flip vertically" (false), "hotarea 2d blb" and "hotarea 2d obj" ((0, 0, 1, 1)
// in normalised coordinates; the second is kept and saved, not read). setup() applies "IP" and
// "Port"; from then on every edit of either text is checked: an invalid text is put back to
// the last applied one, a valid edit sets the socket up anew. Texts that setup() finds
// invalid (from the settings file) are logged as errors ("Wrong IP format "..."", "Wrong
// range of port"..."") and used all the same: an "IP" that is not four numbers, such as
// "localhost", is looked up as a host name, which a notice under "qvTUIO" explains.
// A destination the socket cannot use (port 0, a name that resolves to nothing) is logged
// once, as an error under "qvTUIO" that names the port text when it was no number ("http"
// is read as port 0); nothing is sent until a usable destination is set, and nothing
// throws. Main thread only; cost per frame: one message per blob, one send per bundle.

#include <map>
#include <string>
#include <vector>

#include "TuioBundles.h"
#include "ofParameterGroup.h"
#include "ofRectangle.h"
#include "ofxOscBundle.h"
#include "ofxOscSender.h"
#include "qvBlob.h"

class qvTUIO {
public:
    qvTUIO();
    ~qvTUIO();
    qvTUIO(const qvTUIO&) = delete;
    qvTUIO& operator=(const qvTUIO&) = delete;

    // Applies "IP" and "Port"; the first call also starts checking their edits.
    void setup();
    // Applies the address and port and writes them back into "IP" and "Port".
    void setup(std::string ip, int port);
    void onAddressChanged(std::string& text);

    // Four integers from 0 to 255 joined by "."; each read like a stream reads an int.
    static bool isValidIp(const std::string& text);
    // An integer from 0 to 65535, read like a stream reads an int.
    static bool isValidPort(const std::string& text);

    // The size (pixels) by which positions, sizes and motion are normalised.
    void setSize(float width, float height);
    // Counts a frame and sends the blobs of the tracker's identifier map.
    void send2Dblb(const std::map<int, qvBlob>& blobs);
    // Sends one empty frame to the current destination if frames went there since it was set
    // up or since the last empty frame; otherwise nothing.
    void stopSending();
    void sendProfile(const std::string& profile, ofxOscSender& oscSender, const std::map<int, qvBlob>& blobs,
                     int frameNumber, float w, float h, bool flipH, bool flipV, const ofRectangle& hotArea);

    // The bundles of one frame, without sending them: what sendProfile() sends.
    static TuioFrame encodeProfile(const std::string& profile, const std::map<int, qvBlob>& blobs,
                                   int frameNumber, float w, float h, bool flipH, bool flipV,
                                   const ofRectangle& hotArea);
    // Appends the arguments of one "set" message after its "set"; false when the blob lies
    // outside the hot area.
    static bool add2DblbSet(ofxOscMessage& message, const std::pair<const int, qvBlob>& entry, float w, float h,
                            bool flipH, bool flipV, const ofRectangle& hotArea);

    ofParameterGroup& getParameters() { return group; }

    ofParameter<std::string> ipText;
    ofParameter<std::string> portText;
    ofParameter<bool> flipHorizontally;
    ofParameter<bool> flipVertically;
    ofParameter<ofRectangle> hotArea2dBlb;
    ofParameter<ofRectangle> hotArea2dObj;

private:
    void logDestinationChecks(const std::string& address, int portNumber) const;
    void applyDestination();
    std::string portShown() const;
    void reportCapping(const TuioFrame& packed);

    bool listenersAdded = false;
    ofxOscSender sender;
    std::string ip = "127.0.0.1";
    int32_t port = 3333;
    ofParameterGroup group;
    int32_t frame = 0;
    float width = 1;
    float height = 1;

    // True while this object writes "IP" or "Port" itself, so that those writes are not
    // taken for the operator's edits.
    bool writingAddress = false;
    // True once a frame went to the current destination since it was set up or since the
    // last empty frame: the clients there may hold touches.
    bool sending = false;
    // True while frames hold more blobs than they can carry, so that it is said once.
    bool capping = false;
};
