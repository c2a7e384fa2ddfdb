#include "ofxTactilonApp.h"

#include <algorithm>
#include <utility>

#include "OutputSize.h"

// The parameters hold their defaults from construction on; setupParams only names and bounds
// them, so the first values that reach a listener are those of "kinect2.xml".
ofxTactilonApp::ofxTactilonApp(std::shared_ptr<ofxCorvixApp> trackingApp)
    : tracker(std::move(trackingApp)), autoCalibrateParam(true), calibrate(false), numOfCorners(4),
      spoutForCal(false), flipH(true), flipV(false), amplify(5.0f), outputWidth(384), outputHeight(480),
      clipping(true), clipZero(true), minXyz(ofVec3f(-5, -5, -5)), maxXyz(ofVec3f(5, 5, 5)), erodeHalfWin(5),
      erodeThreshold(0.2f) {}

ofxTactilonApp::~ofxTactilonApp() = default;

namespace {

template <class T> void bound(ofParameter<T>& parameter, const T& min, const T& max) {
    parameter.setMin(min);
    parameter.setMax(max);
}

} // namespace

void ofxTactilonApp::setupParams() {
    auto add = [this](ofAbstractParameter& parameter, const char* label) {
        parameter.setName(label);
        params.add(parameter);
    };
    const ofVec3f boxMin(-8, -8, -8), boxMax(8, 8, 8);
    bound(numOfCorners, int(ControlPoints::minCount), int(ControlPoints::maxLayoutCount));
    bound(outputWidth, kOutputSizeMin, kOutputSizeMax);
    bound(outputHeight, kOutputSizeMin, kOutputSizeMax);
    bound(amplify, 1.0f, 250.0f);
    bound(minXyz, boxMin, boxMax);
    bound(maxXyz, boxMin, boxMax);
    // Beyond this radius every pixel samples more than a thousand offsets.
    bound(erodeHalfWin, 0, 20);
    bound(erodeThreshold, 0.0f, 1.0f);
    // A button, a count that follows the control points and a switch for this session only:
    // none of them belongs in "kinect2.xml".
    calibrate.setSerializable(false);
    numOfCorners.setSerializable(false);
    spoutForCal.setSerializable(false);

    add(autoCalibrateParam, "Auto Calibrate");
    add(calibrate, "Calibrate");
    calibrate.addListener(this, &ofxTactilonApp::onCalibrate, OF_EVENT_ORDER_AFTER_APP);
    add(numOfCorners, "Num of Corners");
    add(spoutForCal, "Spout for Cal");
    add(flipH, "Flip H");
    add(flipV, "Flip V");
    add(outputWidth, "Output Width");
    add(outputHeight, "Output Height");
    add(amplify, "Amplify");
    add(clipping, "Clipping");
    add(clipZero, "Clip Zero");
    add(minXyz, "Min XYZ");
    add(maxXyz, "Max XYZ");
    add(erodeHalfWin, "Erode Half Win");
    add(erodeThreshold, "Erode Threshold");
    minXyz.addListener(this, &ofxTactilonApp::onMinXyzChanged, OF_EVENT_ORDER_AFTER_APP);
    maxXyz.addListener(this, &ofxTactilonApp::onMaxXyzChanged, OF_EVENT_ORDER_AFTER_APP);
}

// Each box listener writes the other corner while its own parameter is still notifying; the
// other's listener then writes this one back without a further event, so the exchange ends.
void ofxTactilonApp::onMinXyzChanged(ofVec3f& value) {
    const ofVec3f& top = maxXyz.get();
    maxXyz.set(ofVec3f(std::max(value.x, top.x), std::max(value.y, top.y), std::max(value.z, top.z)));
}

void ofxTactilonApp::onMaxXyzChanged(ofVec3f& value) {
    const ofVec3f& bottom = minXyz.get();
    minXyz.set(
        ofVec3f(std::min(bottom.x, value.x), std::min(bottom.y, value.y), std::min(bottom.z, value.z)));
}
