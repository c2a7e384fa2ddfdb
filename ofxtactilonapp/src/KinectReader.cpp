#include "KinectReader.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ofUtils.h"

namespace {

// How long the sensor may stay silent before the reader says so: 30 frames.
constexpr uint64_t kStallMillis = 1000;

constexpr int kWidth = kKinectFrameWidth;
constexpr int kHeight = kKinectFrameHeight;
constexpr UINT kValues = UINT(kWidth) * kHeight;

// A failed sensor call: its text is what the console shows.
class KinectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void check(HRESULT hr, const char* call) {
    if (FAILED(hr))
        throw KinectError("error: code = " + std::to_string(hr) + ", " + call);
}

template <class Interface> void release(Interface*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// Takes a stream's frame from its reference and lets go of the reference; whether a frame
// came. A call that succeeds without handing one out has taken none.
template <class Reference, class Frame> bool acquire(Reference*& reference, Frame*& frame) {
    const bool taken = reference && SUCCEEDED(reference->AcquireFrame(&frame)) && frame;
    release(reference);
    return taken;
}

} // namespace

KinectReader::~KinectReader() {
    release(pDepthFrame);
    release(pIRFrame);
    release(pMultiSourceFrame);
    release(pDepthFrameReference);
    release(pIRFrameReference);
    release(m_pMultiSourceFrameReader);
    if (m_pKinectSensor)
        m_pKinectSensor->Close();
    release(m_pKinectSensor);
    depthPixels.clear();
    irPixels.clear();
    depthTexture.clear();
    irTexture.clear();
}

void KinectReader::open() {
    try {
        check(GetDefaultKinectSensor(&m_pKinectSensor), "GetDefaultKinectSensor(&m_pKinectSensor)");
        check(m_pKinectSensor->Open(), "m_pKinectSensor->Open()");
        check(m_pKinectSensor->OpenMultiSourceFrameReader(FrameSourceTypes::FrameSourceTypes_Depth |
                                                              FrameSourceTypes::FrameSourceTypes_Infrared,
                                                          &m_pMultiSourceFrameReader),
              "m_pKinectSensor->OpenMultiSourceFrameReader( FrameSourceTypes::FrameSourceTypes_Depth | "
              "FrameSourceTypes::FrameSourceTypes_Infrared , &m_pMultiSourceFrameReader)");
    } catch (const KinectError& e) {
        std::printf("%s\n", e.what());
        std::fflush(stdout);
    }
}

void KinectReader::update() {
    if (!m_pMultiSourceFrameReader)
        return;
    release(pDepthFrame);
    release(pIRFrame);
    release(pMultiSourceFrame);
    bool irTaken = false;
    // Nothing may leave the update: the main loop would end the program with it. A failed
    // sensor call is the reader's daily fare and only remembered; anything else is a fault
    // worth saying, once for a run of them.
    try {
        irTaken = takeFrames();
        if (irTaken)
            unexpectedReported = false;
    } catch (const KinectError& e) {
        lastFailure = e.what();
    } catch (const std::exception& e) {
        reportUnexpected(e.what());
    } catch (...) {
        reportUnexpected("an exception that is no std::exception");
    }
    // A failed step ends the update; the frame references live only within it.
    release(pDepthFrameReference);
    release(pIRFrameReference);
    watchDelivery(irTaken);
}

bool KinectReader::takeFrames() {
    const HRESULT latest = m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame);
    // No new frame since the last one: the normal case between two frames, no failure.
    if (latest == E_PENDING)
        return false;
    check(latest, "m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame)");
    if (!pMultiSourceFrame)
        return false;

    check(pMultiSourceFrame->get_DepthFrameReference(&pDepthFrameReference),
          "pMultiSourceFrame->get_DepthFrameReference(&pDepthFrameReference)");
    const bool depthTaken = acquire(pDepthFrameReference, pDepthFrame);

    check(pMultiSourceFrame->get_InfraredFrameReference(&pIRFrameReference),
          "pMultiSourceFrame->get_InfraredFrameReference(&pIRFrameReference)");
    const bool irTaken = acquire(pIRFrameReference, pIRFrame);

    if (depthTaken) {
        UINT nDepthBufferSize = 0;
        UINT16* pDepthBuffer = nullptr;
        check(pDepthFrame->AccessUnderlyingBuffer(&nDepthBufferSize, &pDepthBuffer),
              "pDepthFrame->AccessUnderlyingBuffer(&nDepthBufferSize, &pDepthBuffer)");
        take("depth", nDepthBufferSize, pDepthBuffer, depthPixels, depthTexture, depthRefused);
    }
    if (!irTaken)
        return false;
    UINT nIRBufferSize = 0;
    UINT16* p_ir_buf = nullptr;
    check(pIRFrame->AccessUnderlyingBuffer(&nIRBufferSize, &p_ir_buf),
          "pIRFrame->AccessUnderlyingBuffer(&nIRBufferSize, &p_ir_buf)");
    return take("infrared", nIRBufferSize, p_ir_buf, irPixels, irTexture, irRefused);
}

void KinectReader::reportUnexpected(const std::string& what) {
    lastFailure = what;
    if (unexpectedReported)
        return;
    std::printf("KinectReader: an update failed (%s); the last frames stay\n", what.c_str());
    std::fflush(stdout);
    unexpectedReported = true;
}

void KinectReader::watchDelivery(bool taken) {
    const uint64_t now = ofGetElapsedTimeMillis();
    if (taken) {
        if (stalled) {
            std::printf("KinectReader: frames from the sensor again after %.1f s\n",
                        double(now - lastDeliveryMillis) / 1000);
            std::fflush(stdout);
        }
        stalled = false;
        delivered = true;
        // The stop line names what went wrong since this frame, not long before it.
        lastFailure.clear();
        lastDeliveryMillis = now;
    } else if (delivered && !stalled && now - lastDeliveryMillis > kStallMillis) {
        std::printf("KinectReader: no frame from the sensor for %llu s, the last one stays (%s)\n",
                    (unsigned long long)(kStallMillis / 1000),
                    lastFailure.empty() ? "no failure reported" : lastFailure.c_str());
        std::fflush(stdout);
        stalled = true;
    }
}

bool KinectReader::take(const char* stream, UINT count, const UINT16* values, ofShortPixels& pixels,
                        ofTexture& texture, bool& refused) {
    if (count < kValues || !values) {
        if (!refused) {
            std::printf("error: the %s frame holds %u values, not %d x %d; such frames are skipped\n", stream,
                        values ? count : 0u, kWidth, kHeight);
            std::fflush(stdout);
        }
        refused = true;
        return false;
    }
    refused = false;
    pixels.allocate(kWidth, kHeight, 1);
    std::memcpy(pixels.getData(), values, kValues * sizeof(UINT16));
    if (!texture.isAllocated())
        texture.allocate(pixels);
    texture.loadData(pixels);
    return true;
}
