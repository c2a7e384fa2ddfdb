#pragma once
// What the front end's update, passes and view share about a frame: the camera images' size
// and the frame-rate text of the view. The passes themselves are in ofxTactilonAppPasses.h.

#include <string>

// The camera images' size: the clip and erosion buffers always have it.
constexpr int kCameraWidth = 512;
constexpr int kCameraHeight = 424;

// "FPS: " and the rate with one decimal digit.
std::string frameRateText(float rate);
