#pragma once
// The front end's camera reader: the latest depth and infrared frames of the sensor as 512 x 424
// single-channel 16-bit pixels and textures.
//
// open() connects to the default sensor and one multi-source frame reader for depth and
// infrared; a failure prints one line "error: code = <code>, <call>" and leaves the reader
// unopened, so every update() returns at once. update() polls once: it lets go of the previous
// frames, then copies whichever of the two streams has a new frame into its pixels and uploads
// them into its texture (allocated once, from the first frame of the stream, as GL_R16 in the
// target the toolkit's rectangle-texture mode gives; the front end switches that mode off, so
// GL_TEXTURE_2D). No new frame yet (E_PENDING), a failed sensor call, or a call that succeeds
// without handing out its object: the update changes nothing and prints nothing, the last
// frames stay. A frame buffer that holds fewer than 512 x 424 values is not copied; that
// prints one line when it starts happening. Any other exception within an update is caught
// and said once, "KinectReader: an update failed (<what>); the last frames stay", until an
// infrared frame is taken again. A sensor that stops delivering (no infrared frame for more
// than a second of the toolkit clock, once it has delivered one) is reported once with the
// last failure since that frame, "KinectReader: no frame from the sensor for 1 s, the last one
// stays (error: code = <code>, <call>)", and its return once, "KinectReader: frames from the
// sensor again after <seconds> s"; the passes go on with the last frame in between.
//
// Cost per taken frame: one copy of 512 x 424 16-bit values and one upload per stream.
// Destruction lets go of every sensor object the reader still holds and closes the sensor.

#include <cstdint>
#include <string>

#include "Kinect.h"
#include "ofPixels.h"
#include "ofTexture.h"

class KinectReader {
public:
    KinectReader() = default;
    ~KinectReader();
    KinectReader(const KinectReader&) = delete;
    KinectReader& operator=(const KinectReader&) = delete;

    void open();
    void update();

    IMultiSourceFrame* pMultiSourceFrame = nullptr;
    IDepthFrame* pDepthFrame = nullptr;
    IDepthFrameReference* pDepthFrameReference = nullptr;
    IInfraredFrameReference* pIRFrameReference = nullptr;
    IInfraredFrame* pIRFrame = nullptr;
    IKinectSensor* m_pKinectSensor = nullptr;
    IMultiSourceFrameReader* m_pMultiSourceFrameReader = nullptr;

    ofShortPixels depthPixels; // millimetres, 0 where the sensor has no reading
    ofTexture depthTexture;
    ofShortPixels irPixels;
    ofTexture irTexture;

private:
    // The body of update(): takes the latest frames; whether an infrared frame was taken.
    // Throws on a failed sensor call.
    bool takeFrames();
    // Copies a frame buffer into pixels and texture, unless the buffer is short; whether it
    // did. `refused` remembers a refusal, so a run of them prints one line.
    bool take(const char* stream, UINT count, const UINT16* values, ofShortPixels& pixels, ofTexture& texture,
              bool& refused);

    // Reports a sensor that stopped delivering, and its return.
    void watchDelivery(bool delivered);
    // Says that an update failed for a reason other than a sensor call, once for a run.
    void reportUnexpected(const std::string& what);

    bool depthRefused = false;
    bool irRefused = false;
    uint64_t lastDeliveryMillis = 0; // toolkit clock at the last infrared frame taken
    bool delivered = false;          // an infrared frame has come
    bool stalled = false;            // the stop has been reported
    std::string lastFailure;         // the last failure since the last infrared frame
    bool unexpectedReported = false; // a failure other than a sensor call has been said
};
