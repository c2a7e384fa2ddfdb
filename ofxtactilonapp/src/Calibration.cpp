#include "Calibration.h"

ofVec2f projectPoint(const ofMatrix4x4&, const ofVec2f& point) { return point; }

ofVec2f edgeMidPoint(float, const std::vector<ofVec2f>&) { return {}; }
