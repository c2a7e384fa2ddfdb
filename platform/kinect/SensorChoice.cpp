/*
 * Turns the three environment values into a sensor choice, a frame pace and a scene span; each
 * unknown value logs one error line and falls back to a fixed default.
 */
#include "SensorChoice.h"

#include "ofLog.h"

namespace kinect {

SensorChoice chooseSensor(const char* value) {
    // A null (unset) value becomes empty, so unset and empty take the same path.
    std::string text = value ? value : "";
    SensorChoice choice;
    if (text.empty() || text == "synthetic")
        return choice;
    if (text == "none") {
        choice.simulated = false;
        return choice;
    }
    std::string reason;
    // rfind at position 0 is a prefix test; substr(5) hands the parser only the rules after
    // "fail:".
    if (text.rfind("fail:", 0) == 0) {
        std::string error;
        choice.faults = FaultPlan::parse(text.substr(5), error);
        if (choice.faults)
            return choice;
        // The parse error is kept so that the log line can name it before the usage text.
        reason = error + "; ";
    }
    // The value comes from the environment: a line break or an escape in it is shown, never
    // printed as it is.
    ofLogError("kinect")
        << "TACTILON_SENSOR=\"" << ofPrintableText(text) << "\" is not understood ("
        << ofPrintableText(reason)
        << "use synthetic, the default, none or fail:<step>:<code>[,...]); running without a "
           "sensor, as with none";
    // An unparsable fail: rule ends up here too, so it runs as "none" rather than as the plain
    // simulated sensor.
    choice.simulated = false;
    return choice;
}

SensorPace choosePace(const char* value) {
    std::string text = value ? value : "";
    if (text == "every")
        return SensorPace::EveryFrame;
    // Only text other than empty, "every" or "clock" is logged.
    if (!text.empty() && text != "clock")
        ofLogError("kinect") << "TACTILON_SENSOR_PACE=\"" << ofPrintableText(text)
                             << "\" is not understood (use every or clock, or leave it unset); "
                                "frames come as the clock has them due";
    return SensorPace::Clock;
}

SceneSpan chooseScene(const char* value) {
    std::string text = value ? value : "";
    if (text == "load")
        return SceneSpan::LoadPhase;
    if (!text.empty())
        ofLogError("kinect") << "TACTILON_SENSOR_SCENE=\"" << ofPrintableText(text)
                             << "\" is not understood (use load, or leave it unset); showing the whole scene";
    return SceneSpan::WholeLoop;
}

} // namespace kinect
