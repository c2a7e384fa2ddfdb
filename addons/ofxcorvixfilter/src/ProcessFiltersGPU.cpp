#include "ProcessFiltersGPU.h"

#include "ParaSync.h"

namespace {
const std::string passVert = "shaders/pass.vert";
} // namespace

ProcessFiltersGPU::ProcessFiltersGPU() { bindUniforms(); }

std::shared_ptr<ImageFilterGPU> ProcessFiltersGPU::addFilter(std::string vertName, std::string fragName,
                                                             int internalFormat) {
    auto filter = std::make_shared<ImageFilterGPU>(std::move(vertName), std::move(fragName), internalFormat);
    shaderFilters.push_back(filter);
    return filter;
}

std::shared_ptr<ImageFilterGPU> ProcessFiltersGPU::makeFilter(int internalFormat) {
    return std::make_shared<ImageFilterGPU>(internalFormat);
}

// The programs load in this order, and so do the notices of shaders taken from memory.
void ProcessFiltersGPU::setup() {
    flipFilter = addFilter(passVert, "shaders/flip.frag", GL_R8);
    learnFilter = addFilter(passVert, "shaders/addWeighted.frag", GL_R16);
    captureBg8Filter = makeFilter(GL_R8);
    storeBg16Filter = makeFilter(GL_R16);
    captureBg16Filter = makeFilter(GL_R16);
    storeBg8Filter = makeFilter(GL_R8);
    subtractFilter = addFilter(passVert, "shaders/subtract.frag", GL_R8);
    smoothBlurH = addFilter(passVert, "shaders/blur_h.frag", GL_R32F);
    smoothBlurV = addFilter(passVert, "shaders/blur_v.frag", GL_R32F);
    highpassBlurH = addFilter(passVert, "shaders/blur_h.frag", GL_R32F);
    highpassBlurV = addFilter(passVert, "shaders/blur_v.frag", GL_R32F);
    noiseBlurH = addFilter(passVert, "shaders/blur_h.frag", GL_R32F);
    noiseBlurV = addFilter(passVert, "shaders/blur_v.frag", GL_R32F);
    amplifyFilter = addFilter(passVert, "shaders/amplify.frag", GL_R8);
    adaptiveThresholdFilter = addFilter(passVert, "shaders/adaptiveThreshold.frag", GL_R8);
    thresholdFilter = addFilter(passVert, "shaders/threshold.frag", GL_R8);
    foregroundCopyFilter = makeFilter(GL_R8);
}

void ProcessFiltersGPU::bindUniforms() {
    setup();

    auto& verticalMirror = flipFilter->getParameter<bool>("bVerticalMirror");
    verticalMirror = flipVertical.get();
    auto& horizontalMirror = flipFilter->getParameter<bool>("bHorizontalMirror");
    horizontalMirror = flipHorizontal.get();
    learnFilter->getParameter<float>("fLearnRate") = 0.0f;
    auto& smoothH = smoothBlurH->getParameter<int>("half_kernel");
    smoothH = smooth.get();
    auto& smoothV = smoothBlurV->getParameter<int>("half_kernel");
    smoothV = smooth.get();
    auto& blurH = highpassBlurH->getParameter<int>("half_kernel");
    blurH = highpassBlur.get();
    auto& blurV = highpassBlurV->getParameter<int>("half_kernel");
    blurV = highpassBlur.get();
    auto& noiseH = noiseBlurH->getParameter<int>("half_kernel");
    noiseH = highpassNoise.get();
    auto& noiseV = noiseBlurV->getParameter<int>("half_kernel");
    noiseV = highpassNoise.get();
    auto& amplifyBy = amplifyFilter->getParameter<int>("highpassAmp");
    amplifyBy = amplify.get();
    auto& adaptiveOffset = adaptiveThresholdFilter->getParameter<int>("threshSize");
    adaptiveOffset = dynamicThresholdSize.get();
    auto& adaptiveBlock = adaptiveThresholdFilter->getParameter<int>("threshold");
    adaptiveBlock = imageThreshold.get();
    auto& fixedThreshold = thresholdFilter->getParameter<int>("threshold");
    fixedThreshold = imageThreshold.get();

    ParaSync::link<bool>({&flipVertical, &verticalMirror});
    ParaSync::link<bool>({&flipHorizontal, &horizontalMirror});
    ParaSync::link<int>({&smooth, &smoothH, &smoothV});
    ParaSync::link<int>({&highpassBlur, &blurH, &blurV});
    ParaSync::link<int>({&highpassNoise, &noiseH, &noiseV});
    ParaSync::link<int>({&amplify, &amplifyBy});
    ParaSync::link<int>({&imageThreshold, &fixedThreshold, &adaptiveBlock});
    ParaSync::link<int>({&dynamicThresholdSize, &adaptiveOffset});
}

void ProcessFiltersGPU::reloadShaders() {
    for (auto& filter : shaderFilters)
        filter->loadShader();
}

bool ProcessFiltersGPU::isEmpty(const ofTexture& texture) { return !texture.isAllocated(); }

void ProcessFiltersGPU::copyTexture(const ofTexture& src, ofTexture& dst) { dst = src; }
