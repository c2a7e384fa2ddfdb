/*
 * Builds the GPU filter chain in a fixed order: setup creates the stages, then bindUniforms gives
 * each shader stage's uniforms the operator's current values, then it links them to those
 * parameters. Shader stages are kept in shaderFilters for reloading. Copy stages come from
 * makeFilter and are held only in their slots.
 */
#include "ProcessFiltersGPU.h"

#include "ParaSync.h"

namespace {

// Every shader stage pairs its fragment shader with this one vertex shader.
const std::string passVert = "shaders/pass.vert";

// The stage's uniform of that name, created when absent, set to the operator's value.
template <class T>
ofParameter<T>& initialUniform(const std::shared_ptr<ImageFilter<ofTexture>>& stage, const std::string& name,
                               const T& value) {
    ofParameter<T>& uniform = stage->getParameter<T>(name);
    // No link exists yet when this runs, so the assignment reaches no other parameter; the links
    // made afterwards need both sides to be equal already.
    uniform = value;
    return uniform;
}

} // namespace

// The virtual setup is reached here during construction, where it resolves to this class's own
// version.
ProcessFiltersGPU::ProcessFiltersGPU() { bindUniforms(); }

std::shared_ptr<ImageFilterGPU> ProcessFiltersGPU::addFilter(std::string vertName, std::string fragName,
                                                             int internalFormat) {
    auto filter = std::make_shared<ImageFilterGPU>(std::move(vertName), std::move(fragName), internalFormat);
    shaderFilters.push_back(filter);
    return filter;
}

// A stage with no shader names; it is not added to shaderFilters, so reloadShaders skips it.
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
    // The six blur stages are separate objects over two shaders, so each stage holds its own
    // half_kernel and the three blurs can differ.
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

    auto& verticalMirror = initialUniform<bool>(flipFilter, "bVerticalMirror", flipVertical);
    auto& horizontalMirror = initialUniform<bool>(flipFilter, "bHorizontalMirror", flipHorizontal);
    // No parameter drives fLearnRate and no link covers it; learnBackground sets it before each
    // learning step.
    initialUniform<float>(learnFilter, "fLearnRate", 0.0f);
    auto& smoothH = initialUniform<int>(smoothBlurH, "half_kernel", smooth);
    auto& smoothV = initialUniform<int>(smoothBlurV, "half_kernel", smooth);
    auto& blurH = initialUniform<int>(highpassBlurH, "half_kernel", highpassBlur);
    auto& blurV = initialUniform<int>(highpassBlurV, "half_kernel", highpassBlur);
    auto& noiseH = initialUniform<int>(noiseBlurH, "half_kernel", highpassNoise);
    auto& noiseV = initialUniform<int>(noiseBlurV, "half_kernel", highpassNoise);
    auto& amplifyBy = initialUniform<int>(amplifyFilter, "highpassAmp", amplify);
    auto& adaptiveSize = initialUniform<int>(adaptiveThresholdFilter, "threshSize", dynamicThresholdSize);
    auto& adaptiveThreshold = initialUniform<int>(adaptiveThresholdFilter, "threshold", imageThreshold);
    auto& fixedThreshold = initialUniform<int>(thresholdFilter, "threshold", imageThreshold);

    // From here on a change on either side reaches the other at once.
    ParaSync::link<bool>({&flipVertical, &verticalMirror});
    ParaSync::link<bool>({&flipHorizontal, &horizontalMirror});
    // With three members, setting Smooth to 6 stores 6 in both half_kernel uniforms; smooth fires
    // once and each uniform fires twice.
    ParaSync::link<int>({&smooth, &smoothH, &smoothV});
    ParaSync::link<int>({&highpassBlur, &blurH, &blurV});
    ParaSync::link<int>({&highpassNoise, &noiseH, &noiseV});
    ParaSync::link<int>({&amplify, &amplifyBy});
    // One value drives both threshold stages, so switching Dynamic Threshold keeps the same
    // threshold.
    ParaSync::link<int>({&imageThreshold, &fixedThreshold, &adaptiveThreshold});
    ParaSync::link<int>({&dynamicThresholdSize, &adaptiveSize});
}

void ProcessFiltersGPU::reloadShaders() {
    for (auto& filter : shaderFilters)
        filter->loadShader();
}

bool ProcessFiltersGPU::isEmpty(const ofTexture& texture) { return !texture.isAllocated(); }

void ProcessFiltersGPU::copyTexture(const ofTexture& src, ofTexture& dst) { dst = src; }
