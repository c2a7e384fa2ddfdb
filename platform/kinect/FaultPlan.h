#pragma once
// Failures injected into the sensor's operations, for tests of the code that calls them.
//
// A plan is a list of rules "<step>:<value>[@<first>[-<last>]]", separated by commas, as in
// TACTILON_SENSOR=fail:open:-2147467259 or fail:irframe:-1@1-1,depthframe:-1@2. A rule makes
// the calls of its step numbered first to last (counting from 1; all calls without "@", from
// `first` on without "-<last>") return `value` instead of what they would. The steps:
//
//   sensor       GetDefaultKinectSensor          open     IKinectSensor::Open
//   reader       OpenMultiSourceFrameReader      latest   AcquireLatestFrame (only the calls
//                                                         that have a frame due are counted)
//   depthref     get_DepthFrameReference         irref    get_InfraredFrameReference
//   depthframe   the depth reference's AcquireFrame
//   irframe      the infrared reference's AcquireFrame
//   depthbuffer  the depth frame's AccessUnderlyingBuffer
//   irbuffer     the infrared frame's AccessUnderlyingBuffer
//   depthsize    the depth buffer access succeeds but reports `value` values (and the buffer
//   irsize       holds exactly that many): a short buffer
//
// Values are decimal, or hexadecimal with "0x" (0x80004005 is -2147467259). A failing step
// hands out no object.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kinect {

enum class Step {
    Sensor,
    Open,
    Reader,
    Latest,
    DepthRef,
    DepthFrame,
    IrRef,
    IrFrame,
    DepthBuffer,
    IrBuffer,
    DepthSize,
    IrSize,
};
constexpr int kStepCount = 12;

class FaultPlan {
public:
    struct Rule {
        Step step;
        int64_t value;
        int64_t first = 1;
        int64_t last = INT64_MAX;
    };

    // The plan of a rule list; empty with a message in `error` when it cannot be read.
    static std::optional<FaultPlan> parse(const std::string& rules, std::string& error);

    // Counts one call of the step and gives the value a rule sets for it, if any.
    std::optional<int64_t> next(Step step);

    const std::vector<Rule>& rules() const { return list; }

private:
    std::vector<Rule> list;
    int64_t calls[kStepCount] = {};
};

} // namespace kinect
