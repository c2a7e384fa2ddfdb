// The sensor's interfaces (Kinect.h) over a frame source (FrameSource.h), with the failures a
// fault plan injects (FaultPlan.h).
//
// An injected negative value makes a call fail and hand out nothing; an injected value of 0
// or more lets the call do its work and return that value instead of S_OK.

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>

#include "FrameSource.h"
#include "Kinect.h"
#include "KinectObjects.h"
#include "SensorChoice.h"
#include "ofLog.h"
#include "ofUtils.h"

namespace kinect {

namespace {

enum Kind {
    SensorKind,
    ReaderKind,
    MultiKind,
    DepthRefKind,
    IrRefKind,
    DepthFrameKind,
    IrFrameKind,
    KindCount
};
std::atomic<int> live[KindCount];

// Reference counting as the interfaces promise it; the object goes with its last reference.
template <class Interface, Kind kind> class Object : public Interface {
public:
    Object() { ++live[kind]; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override {
        ULONG left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Object() override { --live[kind]; }

private:
    ULONG references = 1;
};

// What the objects of one sensor share.
struct Core {
    std::unique_ptr<FrameSource> source;
    SensorPace pace = SensorPace::Clock;
    std::optional<FaultPlan> faults;
    TruthCsv truth;
    bool open = false;

    std::optional<int64_t> fault(Step step) { return faults ? faults->next(step) : std::nullopt; }
};
using CorePtr = std::shared_ptr<Core>;
using FramePtr = std::shared_ptr<const SensorFrame>;

// Runs a call under the fault plan: an injected failure comes back at once; otherwise `work`
// runs and its result stands, unless a success value was injected.
template <class Work> HRESULT guarded(Core& core, Step step, Work work) {
    std::optional<int64_t> injected = core.fault(step);
    if (injected && *injected < 0)
        return HRESULT(*injected);
    HRESULT hr = work();
    return injected && SUCCEEDED(hr) ? HRESULT(*injected) : hr;
}

// The steps of the fault plan that stand for one stream's calls, and where its values lie.
struct Stream {
    Step acquire, access, size;
    std::vector<UINT16> SensorFrame::*values;
};
constexpr Stream kDepth{Step::DepthFrame, Step::DepthBuffer, Step::DepthSize, &SensorFrame::depth};
constexpr Stream kInfrared{Step::IrFrame, Step::IrBuffer, Step::IrSize, &SensorFrame::infrared};

// A frame's buffer: the frame's own values, or a short copy when a rule says so.
template <class Interface, Kind kind> class StreamFrame : public Object<Interface, kind> {
public:
    StreamFrame(CorePtr core, FramePtr frame, const Stream& stream)
        : core(std::move(core)), frame(std::move(frame)), stream(stream) {}

    HRESULT AccessUnderlyingBuffer(UINT* capacity, UINT16** buffer) override {
        if (!capacity || !buffer)
            return E_POINTER;
        return guarded(*core, stream.access, [&] {
            const std::vector<UINT16>& values = (*frame).*stream.values;
            std::optional<int64_t> count = core->fault(stream.size);
            if (count) {
                shortCopy.assign(values.begin(), values.begin() + *count);
                *capacity = UINT(shortCopy.size());
                *buffer = shortCopy.data();
            } else {
                *capacity = UINT(values.size());
                // The caller only reads; the SDK's signature hands out a writable pointer.
                *buffer = const_cast<UINT16*>(values.data());
            }
            return S_OK;
        });
    }

private:
    CorePtr core;
    FramePtr frame; // holds the values while this frame is held
    Stream stream;
    std::vector<UINT16> shortCopy;
};

template <class Interface, Kind kind, class FrameInterface, Kind frameKind>
class StreamReference : public Object<Interface, kind> {
public:
    StreamReference(CorePtr core, FramePtr frame, const Stream& stream)
        : core(std::move(core)), frame(std::move(frame)), stream(stream) {}

    HRESULT AcquireFrame(FrameInterface** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return guarded(*core, stream.acquire, [&] {
            *out = new StreamFrame<FrameInterface, frameKind>(core, frame, stream);
            return S_OK;
        });
    }

private:
    CorePtr core;
    FramePtr frame;
    Stream stream;
};
using DepthReference = StreamReference<IDepthFrameReference, DepthRefKind, IDepthFrame, DepthFrameKind>;
using InfraredReference = StreamReference<IInfraredFrameReference, IrRefKind, IInfraredFrame, IrFrameKind>;

class MultiSourceFrame : public Object<IMultiSourceFrame, MultiKind> {
public:
    MultiSourceFrame(CorePtr core, FramePtr frame, DWORD types)
        : core(std::move(core)), frame(std::move(frame)), types(types) {}

    HRESULT get_DepthFrameReference(IDepthFrameReference** out) override {
        return reference(out, Step::DepthRef, FrameSourceTypes_Depth,
                         [&] { return new DepthReference(core, frame, kDepth); });
    }
    HRESULT get_InfraredFrameReference(IInfraredFrameReference** out) override {
        return reference(out, Step::IrRef, FrameSourceTypes_Infrared,
                         [&] { return new InfraredReference(core, frame, kInfrared); });
    }

private:
    template <class Out, class Make> HRESULT reference(Out** out, Step step, DWORD type, Make make) {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return guarded(*core, step, [&] {
            if (!(types & type))
                return E_INVALIDARG;
            *out = make();
            return S_OK;
        });
    }

    CorePtr core;
    FramePtr frame;
    DWORD types;
};

class MultiSourceFrameReader : public Object<IMultiSourceFrameReader, ReaderKind> {
public:
    MultiSourceFrameReader(CorePtr core, DWORD types) : core(std::move(core)), types(types) {}

    HRESULT AcquireLatestFrame(IMultiSourceFrame** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        int64_t due = core->open ? core->source->frameDue(ofGetElapsedTimeMicros()) : -1;
        if (due < 0 || due <= taken)
            return E_PENDING;
        if (core->pace == SensorPace::EveryFrame)
            due = taken + 1; // a reader that fell behind catches up one frame per call
        // A frame that fails to come is gone: the next call waits for the one after it.
        taken = due;
        return guarded(*core, Step::Latest, [&] {
            FramePtr frame = core->source->frame(due);
            core->truth.write(frame->truth, monotonicSeconds());
            *out = new MultiSourceFrame(core, frame, types);
            return S_OK;
        });
    }

private:
    CorePtr core;
    DWORD types;
    int64_t taken = -1;
};

class KinectSensor : public Object<IKinectSensor, SensorKind> {
public:
    explicit KinectSensor(CorePtr core) : core(std::move(core)) {}

    HRESULT Open() override {
        return guarded(*core, Step::Open, [&] {
            core->open = true;
            return S_OK;
        });
    }
    HRESULT Close() override {
        core->open = false;
        return S_OK;
    }
    HRESULT OpenMultiSourceFrameReader(DWORD types, IMultiSourceFrameReader** out) override {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        return guarded(*core, Step::Reader, [&] {
            const DWORD known = FrameSourceTypes_Depth | FrameSourceTypes_Infrared;
            if (types == 0 || (types & ~known) != 0)
                return E_INVALIDARG;
            *out = new MultiSourceFrameReader(core, types);
            return S_OK;
        });
    }

private:
    CorePtr core;
};

} // namespace

ObjectCount liveObjects() {
    return {live[SensorKind], live[ReaderKind],     live[MultiKind],  live[DepthRefKind],
            live[IrRefKind],  live[DepthFrameKind], live[IrFrameKind]};
}

} // namespace kinect

HRESULT GetDefaultKinectSensor(IKinectSensor** out) {
    using namespace kinect;
    if (!out)
        return E_POINTER;
    *out = nullptr;
    auto core = std::make_shared<Core>();
    SensorChoice choice = chooseSensor(std::getenv("TACTILON_SENSOR"));
    core->faults = std::move(choice.faults);
    core->pace = choosePace(std::getenv("TACTILON_SENSOR_PACE"));
    return guarded(*core, Step::Sensor, [&] {
        core->source = choice.simulated
                           ? makeSimulatedSource(chooseScene(std::getenv("TACTILON_SENSOR_SCENE")))
                           : makeAbsentSource();
        const char* truthPath = std::getenv("TACTILON_SENSOR_TRUTH");
        if (truthPath && *truthPath && !core->truth.open(truthPath))
            ofLogError("kinect") << "cannot write the ground truth to \"" << truthPath << "\" ("
                                 << core->truth.failure() << ")";
        *out = new KinectSensor(core);
        return S_OK;
    });
}
