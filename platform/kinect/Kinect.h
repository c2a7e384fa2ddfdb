#pragma once
// The depth camera's programming interface, in the shape of the sensor SDK's COM-style
// interfaces: reference-counted objects whose operations return a 32-bit result code
// (negative for failure) and hand objects out through pointer arguments.
//
//   IKinectSensor* sensor = nullptr;
//   GetDefaultKinectSensor(&sensor);            // the one sensor of this process
//   sensor->Open();
//   sensor->OpenMultiSourceFrameReader(FrameSourceTypes_Depth | FrameSourceTypes_Infrared, &reader);
//   reader->AcquireLatestFrame(&frame);         // E_PENDING until the next frame is due
//   frame->get_DepthFrameReference(&ref); ref->AcquireFrame(&depth); ref->Release();
//   depth->AccessUnderlyingBuffer(&count, &values);   // 512 x 424 values, valid until Release
//
// Every object handed out holds one reference for the caller, who lets go of it with
// Release(). A frame's buffer stays valid while the frame is held, also after the
// multi-source frame it came from has been released.
//
// No driver for this sensor is among Debian's packages, so what stands behind these
// interfaces is chosen by the environment variable TACTILON_SENSOR when the sensor is got
// (see SensorChoice.h): the simulated sensor (the default), no sensor, or the simulated
// sensor with failures injected for tests. A real driver would plug in as one more source.
//
// Frames arrive 30 times a second against the toolkit's elapsed-time clock; all calls are
// made from the main thread.

#include <cstdint>

using HRESULT = int32_t;
using UINT = uint32_t;
using UINT16 = uint16_t;
using ULONG = uint32_t;
using DWORD = uint32_t;

// Result codes, with the values of the platform these interfaces come from.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_PENDING = HRESULT(0x8000000Au);    // no new frame since the last one taken
constexpr HRESULT E_POINTER = HRESULT(0x80004003u);    // a null out-pointer
constexpr HRESULT E_FAIL = HRESULT(0x80004005u);       // unspecified failure
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057u); // a stream that was not asked for

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// The streams a multi-source frame reader delivers, combined as bits.
enum FrameSourceTypes : DWORD {
    FrameSourceTypes_None = 0,
    FrameSourceTypes_Infrared = 0x2,
    FrameSourceTypes_Depth = 0x8,
};

// The depth and infrared frames' fixed size.
constexpr int kKinectFrameWidth = 512;
constexpr int kKinectFrameHeight = 424;

struct IUnknown {
    virtual ULONG AddRef() = 0;
    // Drops one reference; the object goes with the last one. Returns the references left.
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// Depth in millimetres along the camera's viewing axis, 0 where the sensor has no reading.
struct IDepthFrame : IUnknown {
    virtual HRESULT AccessUnderlyingBuffer(UINT* capacity, UINT16** buffer) = 0;
};

// Brightness of the sensor's own infrared illumination as it comes back.
struct IInfraredFrame : IUnknown {
    virtual HRESULT AccessUnderlyingBuffer(UINT* capacity, UINT16** buffer) = 0;
};

struct IDepthFrameReference : IUnknown {
    virtual HRESULT AcquireFrame(IDepthFrame** depthFrame) = 0;
};

struct IInfraredFrameReference : IUnknown {
    virtual HRESULT AcquireFrame(IInfraredFrame** infraredFrame) = 0;
};

struct IMultiSourceFrame : IUnknown {
    virtual HRESULT get_DepthFrameReference(IDepthFrameReference** depthFrameReference) = 0;
    virtual HRESULT get_InfraredFrameReference(IInfraredFrameReference** infraredFrameReference) = 0;
};

struct IMultiSourceFrameReader : IUnknown {
    // The newest frame not taken yet; E_PENDING while none is due.
    virtual HRESULT AcquireLatestFrame(IMultiSourceFrame** multiSourceFrame) = 0;
};

struct IKinectSensor : IUnknown {
    virtual HRESULT Open() = 0;
    virtual HRESULT Close() = 0;
    // enabledFrameSourceTypes: FrameSourceTypes bits, depth and/or infrared.
    virtual HRESULT OpenMultiSourceFrameReader(DWORD enabledFrameSourceTypes,
                                               IMultiSourceFrameReader** multiSourceFrameReader) = 0;
};

// The sensor as TACTILON_SENSOR chooses it. Each call makes a sensor of its own (the
// program asks once).
HRESULT GetDefaultKinectSensor(IKinectSensor** defaultKinectSensor);
