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
    try {
        check(m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame),
              "m_pMultiSourceFrameReader->AcquireLatestFrame(&pMultiSourceFrame)");

        check(pMultiSourceFrame->get_DepthFrameReference(&pDepthFrameReference),
              "pMultiSourceFrame->get_DepthFrameReference(&pDepthFrameReference)");
        bool depthTaken = SUCCEEDED(pDepthFrameReference->AcquireFrame(&pDepthFrame)) && pDepthFrame;
        release(pDepthFrameReference);

        check(pMultiSourceFrame->get_InfraredFrameReference(&pIRFrameReference),
              "pMultiSourceFrame->get_InfraredFrameReference(&pIRFrameReference)");
        irTaken = SUCCEEDED(pIRFrameReference->AcquireFrame(&pIRFrame)) && pIRFrame;
        release(pIRFrameReference);

        if (depthTaken) {
            UINT nDepthBufferSize = 0;
            UINT16* pDepthBuffer = nullptr;
            check(pDepthFrame->AccessUnderlyingBuffer(&nDepthBufferSize, &pDepthBuffer),
                  "pDepthFrame->AccessUnderlyingBuffer(&nDepthBufferSize, &pDepthBuffer)");
            take("depth", nDepthBufferSize, pDepthBuffer, depthPixels, depthTexture, depthRefused);
        }
        if (irTaken) {
            UINT nIRBufferSize = 0;
            UINT16* p_ir_buf = nullptr;
            irTaken = false;
            check(pIRFrame->AccessUnderlyingBuffer(&nIRBufferSize, &p_ir_buf),
                  "pIRFrame->AccessUnderlyingBuffer(&nIRBufferSize, &p_ir_buf)");
            irTaken = take("infrared", nIRBufferSize, p_ir_buf, irPixels, irTexture, irRefused);
        }
    } catch (const KinectError& e) {
        lastFailure = e.what();
    } catch (...) {
    }
    // A failed step ends the update; the frame references live only within it.
    release(pDepthFrameReference);
    release(pIRFrameReference);
    watchDelivery(irTaken);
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
