#pragma once
// The front end's camera reader: the latest depth and infrared frames of the sensor as 512 x 424
// single-channel 16-bit pixels and textures.
//
// open() connects to the default sensor and one multi-source frame reader for depth and
// infrared; a failure prints one line "error: code = <code>, <call>" and leaves the reader
// unopened, so every update() returns at once. update() polls once: it lets go of the previous
// frames, then copies whichever of the two streams has a new frame into its pixels and uploads
// them into its texture (allocated once, from the first frame of the stream, as GL_R16).
// A failing update changes nothing and prints nothing: the last frames stay.

#include "ofPixels.h"
#include "ofTexture.h"

struct IKinectSensor;
struct IMultiSourceFrameReader;
struct IMultiSourceFrame;
struct IDepthFrame;
struct IDepthFrameReference;
struct IInfraredFrameReference;
struct IInfraredFrame;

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
};
