/*
 * Turns a comma-separated list of rules, each written step:value or step:value@first-last, into a
 * FaultPlan. Each call of a step is then answered with the value of the first rule whose step
 * matches and whose call range holds that call's count. parse runs once and stops at the first bad
 * rule, leaving a message in error. next is called on every attempt of a step and keeps one
 * running count per step in calls.
 */
#include "FaultPlan.h"

#include <string_view>
#include <utility>

#include "Kinect.h"
#include "ofNumberText.h"

namespace kinect {

namespace {

constexpr int64_t kFrameValues = int64_t(kKinectFrameWidth) * kKinectFrameHeight;

// Names are matched exactly, so only the lowercase forms are recognised.
constexpr std::pair<const char*, Step> kStepNames[] = {
    {"sensor", Step::Sensor},     {"open", Step::Open},           {"reader", Step::Reader},
    {"latest", Step::Latest},     {"depthref", Step::DepthRef},   {"depthframe", Step::DepthFrame},
    {"irref", Step::IrRef},       {"irframe", Step::IrFrame},     {"depthbuffer", Step::DepthBuffer},
    {"irbuffer", Step::IrBuffer}, {"depthsize", Step::DepthSize}, {"irsize", Step::IrSize},
};

std::optional<Step> stepNamed(const std::string& name) {
    for (const auto& [text, step] : kStepNames)
        if (name == text)
            return step;
    return std::nullopt;
}

// A whole decimal or 0x-hexadecimal number. Hexadecimal codes are 32-bit patterns, so
// 0x80004005 reads as the negative code it stands for.
std::optional<int64_t> number(const std::string& text) {
    // "0x" with no digits after it is not treated as hexadecimal, and it then fails as a decimal.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) {
        const std::optional<uint32_t> bits = ofReadHexadecimal<uint32_t>(std::string_view(text).substr(2));
        // 0xFFFFFFFF, for example, reads as -1.
        return bits ? std::optional<int64_t>(int32_t(*bits)) : std::nullopt;
    }
    const std::optional<int64_t> value = ofReadNumber<int64_t>(text);
    // Decimal text may run from INT32_MIN to the largest unsigned 32-bit value, so 4294967295
    // stays positive.
    if (!value || *value < INT32_MIN || *value > INT64_C(0xFFFFFFFF))
        return std::nullopt;
    return value;
}

std::optional<FaultPlan::Rule> rule(const std::string& text, std::string& error) {
    size_t colon = text.find(':');
    size_t at = text.find('@');
    std::string name = text.substr(0, colon);
    auto step = stepNamed(name);
    // A known step with no colon, such as "sensor", also fails here.
    if (!step || colon == std::string::npos) {
        error = "\"" + text + "\" does not start with a step name and a colon";
        return std::nullopt;
    }
    // The number runs from the colon to the @ or to the end, so irframe:5@2-4 gives 5.
    auto value = number(text.substr(colon + 1, at == std::string::npos ? std::string::npos : at - colon - 1));
    if (!value) {
        error = "\"" + text + "\" has no number after \"" + name + ":\"";
        return std::nullopt;
    }
    bool size = *step == Step::DepthSize || *step == Step::IrSize;
    // Size rules ask for a buffer shorter than one frame.
    if (size && (*value < 0 || *value >= kFrameValues)) {
        error = "\"" + text + "\" asks for a buffer of " + std::to_string(*value) +
                " values; a short one holds 0 to " + std::to_string(kFrameValues - 1);
        return std::nullopt;
    }
    FaultPlan::Rule result{*step, *value};
    if (at != std::string::npos) {
        std::string range = text.substr(at + 1);
        size_t dash = range.find('-');
        auto first = number(range.substr(0, dash));
        // @2 alone means from the second call on. Calls count from 1, so a range must start at 1
        // or later.
        auto last =
            dash == std::string::npos ? std::optional<int64_t>(INT64_MAX) : number(range.substr(dash + 1));
        if (!first || !last || *first < 1 || *last < *first) {
            error = "\"" + text + "\" has no call range like @2 or @2-5 after \"@\"";
            return std::nullopt;
        }
        result.first = *first, result.last = *last;
    }
    return result;
}

} // namespace

std::optional<FaultPlan> FaultPlan::parse(const std::string& rules, std::string& error) {
    FaultPlan plan;
    size_t start = 0;
    // The <= test makes the loop parse the text after the last comma even when it is empty, so an
    // empty list or a trailing comma is an error.
    while (start <= rules.size()) {
        size_t comma = rules.find(',', start);
        std::string text =
            rules.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        auto parsed = rule(text, error);
        if (!parsed)
            return std::nullopt;
        plan.list.push_back(*parsed);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return plan;
}

std::optional<int64_t> FaultPlan::next(Step step) {
    // The count goes up on every call, whether or not a rule matches. With depthframe:7@2-3, the
    // second and third calls give 7 and the rest give nothing.
    int64_t call = ++calls[int(step)];
    for (const Rule& r : list)
        if (r.step == step && call >= r.first && call <= r.last)
            return r.value;
    return std::nullopt;
}

} // namespace kinect
