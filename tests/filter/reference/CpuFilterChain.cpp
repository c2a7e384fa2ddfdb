/*
 * Runs the processor copy of the filter chain one frame at a time and leaves each step's image in
 * the matching FilterChain field. Each image is rounded with store8 or store16 where the GPU chain
 * writes an 8- or 16-bit frame buffer. The background and its 16-bit accumulator persist between
 * calls and are what later frames are compared against.
 */
#include "CpuFilterChain.h"

#include "CpuFilters.h"

namespace cpuref {

namespace {

// A one-channel texture samples as (r, 0, 0, 1): grey weights see only the red channel.
cv::Mat asRgb(const cv::Mat& frame) {
    cv::Mat values = toUnit(frame);
    if (values.channels() != 1)
        return values;
    cv::Mat zero = cv::Mat::zeros(values.size(), CV_32F);
    cv::Mat rgb;
    cv::merge(std::vector<cv::Mat>{values, zero, zero}, rgb);
    return rgb;
}

// A horizontal box mean followed by a vertical one, matching the GPU chain's H and V blur stages
// of equal half size.
cv::Mat blurPair(const cv::Mat& values, int half) {
    return boxMean(boxMean(values, half, 0), 0, half);
}

} // namespace

void FilterChain::process(const cv::Mat& frame) {
    const ChainSwitches& s = switches;
    flipped = store8(greyMirrored(asRgb(frame), s.flipVertical, s.flipHorizontal));

    if (s.dynamicSubtract && !backgroundAccum.empty()) {
        // At speed 1 the rate is 0.001 without blobs and 0.0001 with them; at speed 1000 without
        // blobs it is 1.0, so the frame replaces the background.
        float rate = float(double(s.subtractSpeed) * (s.blobsPresent ? 0.0001 : 0.001));
        backgroundAccum = store16(flipped * rate + backgroundAccum * (1.0f - rate));
        background = store8(backgroundAccum);
    }
    // This runs after learning, so a capture on the first call or on request overrides any learnt
    // value, and the accumulator restarts from the captured 8-bit image.
    if (s.subtractBg || background.empty()) {
        background = flipped.clone();
        backgroundAccum = store16(background);
    }

    // The 8-bit store clamps negative differences to 0, so only pixels brighter than the
    // background survive; inverse swaps the operands to keep the darker ones instead.
    cv::Mat diff = store8(s.inverse ? difference(background, flipped) : difference(flipped, background));
    foreground = s.smoothEnable ? blurPair(diff, s.smooth) : diff;
    if (s.highpassEnable) {
        cv::Mat detail = store8(difference(foreground, blurPair(foreground, s.highpassBlur)));
        highpass = blurPair(detail, s.highpassNoise);
    } else {
        highpass = foreground;
    }
    amplified = s.amplifyEnable ? store8(amplify(highpass, s.amplify)) : highpass;
    result = s.dynamicThreshold ? adaptiveThreshold(amplified, s.imageThreshold, s.dynamicThresholdSize)
                                : threshold(amplified, s.imageThreshold);
}

} // namespace cpuref
