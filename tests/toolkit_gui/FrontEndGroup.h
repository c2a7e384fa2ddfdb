#pragma once
// A group built like the depth camera front end's: its fifteen parameters with their names,
// types, defaults, bounds and saved flags, in its order, and listeners that count the
// notifications of each.

#include <algorithm>
#include <map>
#include <string>

#include "ofParameterGroup.h"
#include "ofVec3f.h"

namespace test {

struct FrontEndGroup {
    ofParameterGroup group;
    ofParameter<bool> autoCalibrate{"Auto Calibrate", true};
    ofParameter<bool> calibrate{"Calibrate", false};
    ofParameter<int> numOfCorners{"Num of Corners", 4, 4, 10};
    ofParameter<bool> spoutForCal{"Spout for Cal", false};
    ofParameter<bool> flipH{"Flip H", true};
    ofParameter<bool> flipV{"Flip V", false};
    ofParameter<int> outputWidth{"Output Width", 384, 16, 960};
    ofParameter<int> outputHeight{"Output Height", 480, 16, 960};
    ofParameter<float> amplify{"Amplify", 5, 1, 250};
    ofParameter<bool> clipping{"Clipping", true};
    ofParameter<bool> clipZero{"Clip Zero", true};
    ofParameter<ofVec3f> minXyz{"Min XYZ", {-5, -5, -5}, {-8, -8, -8}, {8, 8, 8}};
    ofParameter<ofVec3f> maxXyz{"Max XYZ", {5, 5, 5}, {-8, -8, -8}, {8, 8, 8}};
    ofParameter<int> erodeHalfWin{"Erode Half Win", 5, 0, 20};
    ofParameter<float> erodeThreshold{"Erode Threshold", 0.2f, 0, 1};

    // Notifications per parameter name, since construction or the last reset.
    std::map<std::string, int> calls;

    FrontEndGroup() {
        calibrate.setSerializable(false);
        numOfCorners.setSerializable(false);
        spoutForCal.setSerializable(false);
        for (ofAbstractParameter* p : all())
            group.add(*p);
        for (auto* p : {&autoCalibrate, &calibrate, &spoutForCal, &flipH, &flipV, &clipping, &clipZero})
            p->addListener(this, &FrontEndGroup::onBool);
        for (auto* p : {&numOfCorners, &outputWidth, &outputHeight, &erodeHalfWin})
            p->addListener(this, &FrontEndGroup::onInt);
        for (auto* p : {&amplify, &erodeThreshold})
            p->addListener(this, &FrontEndGroup::onFloat);
        for (auto* p : {&minXyz, &maxXyz})
            p->addListener(this, &FrontEndGroup::onVec);
    }
    FrontEndGroup(const FrontEndGroup&) = delete;
    FrontEndGroup& operator=(const FrontEndGroup&) = delete;

    std::vector<ofAbstractParameter*> all() {
        return {&autoCalibrate, &calibrate,   &numOfCorners, &spoutForCal,  &flipH,
                &flipV,         &outputWidth, &outputHeight, &amplify,      &clipping,
                &clipZero,      &minXyz,      &maxXyz,       &erodeHalfWin, &erodeThreshold};
    }

    // The front end's box listeners, which keep "Min XYZ" at most "Max XYZ".
    void keepTheBoxInOrder() {
        minXyz.addListener(this, &FrontEndGroup::onMinXyz);
        maxXyz.addListener(this, &FrontEndGroup::onMaxXyz);
    }

    int callsOf(const std::string& name) const {
        auto it = calls.find(name);
        return it == calls.end() ? 0 : it->second;
    }
    int totalCalls() const {
        int n = 0;
        for (const auto& [name, count] : calls)
            n += count;
        return n;
    }

private:
    // The sender of a change event is the handle that was set, which may be the group's own
    // reference: the shared value record tells the parameters apart.
    template <class T> void count(const void* sender) {
        auto* handle = static_cast<const ofParameter<T>*>(sender);
        for (ofAbstractParameter* p : all())
            if (handle->isReferenceTo(*p))
                ++calls[p->getName()];
    }
    void onBool(const void* sender, bool&) { count<bool>(sender); }
    void onInt(const void* sender, int&) { count<int>(sender); }
    void onFloat(const void* sender, float&) { count<float>(sender); }
    void onVec(const void* sender, ofVec3f&) { count<ofVec3f>(sender); }

    void onMinXyz(ofVec3f& min) {
        const ofVec3f& max = maxXyz.get();
        maxXyz.set({std::max(min.x, max.x), std::max(min.y, max.y), std::max(min.z, max.z)});
    }
    void onMaxXyz(ofVec3f& max) {
        const ofVec3f& min = minXyz.get();
        minXyz.set({std::min(min.x, max.x), std::min(min.y, max.y), std::min(min.z, max.z)});
    }
};

} // namespace test
