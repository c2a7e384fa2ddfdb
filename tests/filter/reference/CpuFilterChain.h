#pragma once
// The whole filter chain on the processor: the same steps, switches and frame-buffer formats
// as the GPU chain, with OpenCV. A reference for tests and the benchmarks' comparison.

#include <opencv2/core.hpp>

namespace cpuref {

struct ChainSwitches {
    bool flipVertical = false, flipHorizontal = false;
    bool subtractBg = false, dynamicSubtract = false;
    float subtractSpeed = 1.0f;
    bool blobsPresent = false;
    bool smoothEnable = true;
    int smooth = 4;
    bool highpassEnable = true;
    int highpassBlur = 10, highpassNoise = 3;
    bool amplifyEnable = true;
    int amplify = 300;
    bool inverse = false, dynamicThreshold = false;
    int dynamicThresholdSize = 7, imageThreshold = 20;
};

class FilterChain {
public:
    // One frame: RGB or RGBA bytes (CV_8UC3 / CV_8UC4) or grey bytes (CV_8UC1, read as red).
    void process(const cv::Mat& frame);

    ChainSwitches switches;
    // What the GPU chain's working textures hold after a call, as values from 0 to 1.
    cv::Mat flipped, background, backgroundAccum, foreground, highpass, amplified, result;
};

} // namespace cpuref
