#pragma once
// ProcessFiltersT: the filter chain over a texture type, and its run on one input image.
//
// process(input) turns the input into the black-and-white contact image `result` (1 where a
// contact is): flip and grey, learn the background slowly ("Dynamic Subtract") and/or
// capture it (on "Subtract BG (b)" or while there is none), subtract it ("Inverse (i)" swaps
// the operands), smooth, high-pass and amplify as the switches say, then threshold (fixed, or
// mean adaptive with "Dynamic Threshold"). Images pass between stages as shared textures, never
// as pixel copies: each working texture names the frame buffer of the stage that last produced
// it. Once per frame number of the current window the six published textures are set to share
// the working ones. With the default switches a call renders eleven passes; at most sixteen.
//
// The input must be allocated and a GL context current; "Subtract BG (b)" is a one-shot
// request that the caller resets, and blobsPresent is the caller's to set. Nothing here
// reports errors: a stage whose program failed still renders.

#include <cstdint>
#include <memory>

#include "Filters.h"
#include "imagefiltergpu.h"
#include "ofAppBaseWindow.h"

template <class T>
class ProcessFiltersT : public Filters {
public:
    ProcessFiltersT() = default;
    virtual ~ProcessFiltersT() = default;

    virtual void setup() = 0;
    virtual bool isEmpty(const T& texture) = 0;
    virtual void copyTexture(const T& src, T& dst) = 0;

    void process(const T& input);

    std::shared_ptr<ImageFilter<T>> flipFilter;
    std::shared_ptr<ImageFilter<T>> learnFilter;
    std::shared_ptr<ImageFilter<T>> captureBg8Filter;
    std::shared_ptr<ImageFilter<T>> captureBg16Filter;
    std::shared_ptr<ImageFilter<T>> storeBg8Filter;
    std::shared_ptr<ImageFilter<T>> storeBg16Filter;
    std::shared_ptr<ImageFilter<T>> subtractFilter;
    std::shared_ptr<ImageFilter<T>> smoothBlurH;
    std::shared_ptr<ImageFilter<T>> highpassBlurH;
    std::shared_ptr<ImageFilter<T>> noiseBlurH;
    std::shared_ptr<ImageFilter<T>> smoothBlurV;
    std::shared_ptr<ImageFilter<T>> highpassBlurV;
    std::shared_ptr<ImageFilter<T>> noiseBlurV;
    std::shared_ptr<ImageFilter<T>> amplifyFilter;
    std::shared_ptr<ImageFilter<T>> adaptiveThresholdFilter;
    std::shared_ptr<ImageFilter<T>> thresholdFilter;
    // Keeps the unsmoothed difference for the high-pass: the detail pass renders into the
    // subtraction stage, which must not be the frame buffer that foreground names and the
    // pass reads from. Runs only with smoothing off and the high-pass on.
    std::shared_ptr<ImageFilter<T>> foregroundCopyFilter;

    T flipped;
    T background;
    T backgroundAccum;
    T foreground;
    T highpass;
    T amplified;
    T result;

    int32_t lastFrame = -1;

private:
    void learnBackground();
    void captureBackground();
    T highpassDetail(const T& image);
    void publish();
};

template <class T>
void ProcessFiltersT<T>::process(const T& input) {
    const T none;
    flipped = flipFilter->apply(input, none);
    if (dynamicSubtract && !isEmpty(backgroundAccum))
        learnBackground();
    if (subtractBg || isEmpty(background))
        captureBackground();

    T difference = inverse ? subtractFilter->apply(background, flipped) : subtractFilter->apply(flipped, background);
    if (smoothEnable)
        foreground = smoothBlurV->apply(smoothBlurH->apply(difference, none), none);
    else if (highpassEnable)
        foreground = foregroundCopyFilter->apply(difference, none);
    else
        foreground = difference;

    highpass = highpassEnable ? highpassDetail(foreground) : foreground;
    amplified = amplifyEnable ? amplifyFilter->apply(highpass, none) : highpass;
    result = dynamicThreshold ? adaptiveThresholdFilter->apply(amplified, none) : thresholdFilter->apply(amplified, none);
    publish();
}

template <class T>
void ProcessFiltersT<T>::learnBackground() {
    const T none;
    // Formed in double from the float parameter, as the operator's speed is meant.
    double perStep = blobsPresent ? 0.0001 : 0.001;
    learnFilter->template getParameter<float>("fLearnRate") = float(double(subtractSpeed.get()) * perStep);
    learnFilter->apply(flipped, backgroundAccum);
    backgroundAccum = storeBg16Filter->apply(learnFilter->output, none);
    background = storeBg8Filter->apply(backgroundAccum, none);
}

template <class T>
void ProcessFiltersT<T>::captureBackground() {
    const T none;
    background = captureBg8Filter->apply(flipped, none);
    backgroundAccum = captureBg16Filter->apply(background, none);
}

// Only what is brighter than its blurred surroundings remains, then the noise is smoothed.
template <class T>
T ProcessFiltersT<T>::highpassDetail(const T& image) {
    const T none;
    T blurred = highpassBlurV->apply(highpassBlurH->apply(image, none), none);
    T detail = subtractFilter->apply(image, blurred);
    return noiseBlurV->apply(noiseBlurH->apply(detail, none), none);
}

template <class T>
void ProcessFiltersT<T>::publish() {
    uint64_t frame = ofGetFrameNum();
    if (frame == uint64_t(int64_t(lastFrame)))
        return;
    lastFrame = int32_t(frame);
    copyTexture(flipped, rawTexture);
    copyTexture(background, bgTexture);
    copyTexture(foreground, fgTexture);
    copyTexture(highpass, highpassTexture);
    copyTexture(amplified, amplifyTexture);
    copyTexture(result, resultTexture);
}
