#pragma once
// ProcessFiltersGPU: the filter chain on the graphics card.
//
// Construction builds everything at once (a GL context must be current): the stages with
// their programs (shaders/ beside the filter header, or the embedded table), their uniforms set
// from the operator's parameters and linked to them, so a change on either side reaches the
// other at once, including the values a settings file loads. The frame buffers follow at the
// first run. shaderFilters lists the twelve shader stages in the order they were made, which
// is the order reloadShaders rebuilds them in; the copy stages have no program.
//
//   Slot / stage               shader                    format   uniform <- parameter
//   flipFilter                 flip.frag                 R8       bVerticalMirror, bHorizontalMirror <- flips
//   learnFilter                addWeighted.frag          R16      fLearnRate (set by each learning step)
//   captureBg8/16, storeBg8/16 (copy)                    R8/R16
//   subtractFilter             subtract.frag             R8
//   smooth/highpass/noiseBlurH blur_h.frag               R32F     half_kernel <- Smooth / Blur / Noise
//   smooth/highpass/noiseBlurV blur_v.frag               R32F     half_kernel <- Smooth / Blur / Noise
//   amplifyFilter              amplify.frag              R8       highpassAmp <- Amplify
//   adaptiveThresholdFilter    adaptiveThreshold.frag    R8       threshold <- Image Threshold,
//                                                                 threshSize <- Dynamic Threshold Size
//   thresholdFilter            threshold.frag            R8       threshold <- Image Threshold
//   foregroundCopyFilter       (copy)                    R8

#include <memory>
#include <vector>

#include "ProcessFilters.h"
#include "imagefiltergpu.h"

class ProcessFiltersGPU : public ProcessFiltersT<ofTexture> {
public:
    ProcessFiltersGPU();
    ~ProcessFiltersGPU() override = default;

    void reloadShaders() override;
    void setup() override;
    bool isEmpty(const ofTexture& texture) override;
    // dst lets go of its texture and shares src's; no pixels are copied.
    void copyTexture(const ofTexture& src, ofTexture& dst) override;

    std::shared_ptr<ImageFilterGPU> addFilter(std::string vertName, std::string fragName, int internalFormat);
    std::shared_ptr<ImageFilterGPU> makeFilter(int internalFormat);

    std::vector<std::shared_ptr<ImageFilterGPU>> shaderFilters;

private:
    void bindUniforms();
};
