// The chain as constructed: its parameters and groups, stages, uniforms and their links.
#include <gtest/gtest.h>

#include "FilterGLSupport.h"
#include "ProcessFiltersGPU.h"
#include "TestSupport.h"
#include "ofFbo.h"
#include "ofGraphics.h"

namespace {

// Builds a fresh chain after the GL context setup, since construction already leaves the chain's
// shader stages loaded.
class FilterChain : public filtertest::FilterGLTest {
protected:
    void SetUp() override {
        filtertest::FilterGLTest::SetUp();
        chain = std::make_unique<ProcessFiltersGPU>();
    }
    // Reads a stage's pooled uniform parameter by name as type T.
    template <class T>
    T uniform(const std::shared_ptr<ImageFilter<ofTexture>>& stage, const char* name) {
        return stage->getParameter<T>(name).get();
    }

    std::unique_ptr<ProcessFiltersGPU> chain;
};

// Each blur pair starts from its own chain default (smooth 4, highpass blur 10, noise 3), and the
// learn rate starts at 0 until a learning step sets it.
TEST_F(FilterChain, UniformsHoldTheDefaultsRightAfterConstruction) {
    EXPECT_FALSE(uniform<bool>(chain->flipFilter, "bVerticalMirror"));
    EXPECT_FALSE(uniform<bool>(chain->flipFilter, "bHorizontalMirror"));
    EXPECT_EQ(uniform<float>(chain->learnFilter, "fLearnRate"), 0.0f);
    EXPECT_EQ(uniform<int>(chain->smoothBlurH, "half_kernel"), 4);
    EXPECT_EQ(uniform<int>(chain->smoothBlurV, "half_kernel"), 4);
    EXPECT_EQ(uniform<int>(chain->highpassBlurH, "half_kernel"), 10);
    EXPECT_EQ(uniform<int>(chain->highpassBlurV, "half_kernel"), 10);
    EXPECT_EQ(uniform<int>(chain->noiseBlurH, "half_kernel"), 3);
    EXPECT_EQ(uniform<int>(chain->noiseBlurV, "half_kernel"), 3);
    EXPECT_EQ(uniform<int>(chain->amplifyFilter, "highpassAmp"), 300);
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshSize"), 7);
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshold"), 20);
    EXPECT_EQ(uniform<int>(chain->thresholdFilter, "threshold"), 20);
    // No stage pools a uniform beyond those.
    EXPECT_TRUE(chain->subtractFilter->parameters.empty());
    EXPECT_EQ(chain->flipFilter->parameters.size(), 2u);
    EXPECT_EQ(chain->adaptiveThresholdFilter->parameters.size(), 2u);
}

// Setting a chain parameter updates every linked stage uniform at once, without any process call.
TEST_F(FilterChain, OperatorParametersAndUniformsFollowEachOther) {
    chain->imageThreshold = 128;
    EXPECT_EQ(uniform<int>(chain->thresholdFilter, "threshold"), 128);
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshold"), 128);
    chain->dynamicThresholdSize = 12;
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshSize"), 12);
    // threshSize follows dynamicThresholdSize while the shared threshold keeps its earlier 128.
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshold"), 128);
    chain->smooth = 8;
    EXPECT_EQ(uniform<int>(chain->smoothBlurH, "half_kernel"), 8);
    EXPECT_EQ(uniform<int>(chain->smoothBlurV, "half_kernel"), 8);
    // The highpass blur keeps 10, because each blur pair follows only its own parameter.
    EXPECT_EQ(uniform<int>(chain->highpassBlurH, "half_kernel"), 10);
    chain->highpassBlur = 25;
    chain->highpassNoise = 5;
    EXPECT_EQ(uniform<int>(chain->highpassBlurV, "half_kernel"), 25);
    EXPECT_EQ(uniform<int>(chain->noiseBlurH, "half_kernel"), 5);
    chain->flipVertical = true;
    chain->flipHorizontal = true;
    EXPECT_TRUE(uniform<bool>(chain->flipFilter, "bVerticalMirror"));
    EXPECT_TRUE(uniform<bool>(chain->flipFilter, "bHorizontalMirror"));
    // From a stage's side, and unbounded.
    chain->thresholdFilter->getParameter<int>("threshold") = 40;
    EXPECT_EQ(chain->imageThreshold.get(), 40);
    EXPECT_EQ(uniform<int>(chain->adaptiveThresholdFilter, "threshold"), 40);
    // 500 exceeds the maximum of 300 checked in the groups test, yet the uniform reads 500.
    chain->amplify = 500;
    EXPECT_EQ(uniform<int>(chain->amplifyFilter, "highpassAmp"), 500);
}

// shaderFilters holds exactly the twelve shader stages, in creation order and all loaded. The copy
// stages are GPU filters with no fragment name and stay unloaded.
TEST_F(FilterChain, TwelveShaderStagesInCreationOrderAndFourCopies) {
    const std::vector<std::shared_ptr<ImageFilter<ofTexture>>> order = {
        chain->flipFilter,    chain->learnFilter,   chain->subtractFilter, chain->smoothBlurH,
        chain->smoothBlurV,   chain->highpassBlurH, chain->highpassBlurV,  chain->noiseBlurH,
        chain->noiseBlurV,    chain->amplifyFilter, chain->adaptiveThresholdFilter, chain->thresholdFilter};
    ASSERT_EQ(chain->shaderFilters.size(), 12u);
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(chain->shaderFilters[i].get(), order[i].get()) << i;
        EXPECT_TRUE(chain->shaderFilters[i]->loaded) << i;
    }
    for (auto& copy : {chain->captureBg8Filter, chain->captureBg16Filter, chain->storeBg8Filter, chain->storeBg16Filter,
                       chain->foregroundCopyFilter}) {
        auto* stage = dynamic_cast<ImageFilterGPU*>(copy.get());
        ASSERT_NE(stage, nullptr);
        EXPECT_FALSE(stage->loaded);
        EXPECT_TRUE(stage->fragName.empty());
    }
    // The learnt background and its 16-bit capture and store use R16, the last noise blur uses
    // R32F, and the threshold output uses R8.
    auto format = [](auto& stage) { return dynamic_cast<ImageFilterGPU&>(*stage).internalFormat; };
    EXPECT_EQ(format(chain->learnFilter), GL_R16);
    EXPECT_EQ(format(chain->captureBg16Filter), GL_R16);
    EXPECT_EQ(format(chain->storeBg16Filter), GL_R16);
    EXPECT_EQ(format(chain->noiseBlurV), GL_R32F);
    EXPECT_EQ(format(chain->thresholdFilter), GL_R8);

    // Reloading must leave every shader stage loaded and log no ofShader error.
    test::LogCapture log;
    chain->reloadShaders();
    for (auto& stage : chain->shaderFilters)
        EXPECT_TRUE(stage->loaded);
    EXPECT_EQ(log.count(OF_LOG_ERROR, "ofShader"), 0u);
}

// guiGroup holds the two flip switches followed by five nested groups. Each row below lists a
// group's name first, then its parameter names in order.
TEST_F(FilterChain, GroupsHoldTheOperatorsParameters) {
    const ofParameterGroup& gui = chain->guiGroup;
    EXPECT_EQ(gui.getName(), "Corvix");
    ASSERT_EQ(gui.size(), 7u);
    EXPECT_EQ(gui[0].getName(), "Flip Vertical (v)");
    EXPECT_EQ(gui[1].getName(), "Flip Horizontal (h)");
    const std::vector<std::vector<std::string>> groups = {
        {"Background", "Subtract BG (b)", "Dynamic Subtract", "Subtract Speed"},
        {"Smooth", "Enable", "Smooth"},
        {"Highpass", "Enable", "Blur", "Noise"},
        {"Amplify", "Enable", "Amplify"},
        {"Output", "Inverse (i)", "Dynamic Threshold", "Dynamic Threshold Size", "Image Threshold"}};
    for (size_t g = 0; g < groups.size(); ++g) {
        const ofParameterGroup& group = gui[2 + g].castGroup();
        EXPECT_EQ(group.getName(), groups[g][0]);
        // The minus one leaves out the group name held in the row's first entry.
        ASSERT_EQ(group.size(), groups[g].size() - 1);
        for (size_t i = 1; i < groups[g].size(); ++i)
            EXPECT_EQ(group[i - 1].getName(), groups[g][i]);
    }
    // Ranges are checked here: subtractSpeed runs from 1 to 2000, amplify up to 300 and highpass
    // blur up to 200. blobsPresent has no name, and the exact group sizes above show it sits in no
    // group.
    EXPECT_EQ(chain->subtractSpeed.getMin(), 1.0f);
    EXPECT_EQ(chain->subtractSpeed.getMax(), 2000.0f);
    EXPECT_EQ(chain->amplify.getMax(), 300);
    EXPECT_EQ(chain->highpassBlur.getMax(), 200);
    EXPECT_EQ(chain->blobsPresent.getName(), "");
    EXPECT_TRUE(chain->smoothEnable.get());
    EXPECT_FALSE(chain->dynamicThreshold.get());
}

TEST_F(FilterChain, CopyTextureSharesTheGLTextureAndIsEmptyTellsAllocation) {
    ofTexture never;
    // A default texture and the result before any process call both count as empty.
    EXPECT_TRUE(chain->isEmpty(never));
    EXPECT_TRUE(chain->isEmpty(chain->resultTexture));

    ofFbo fbo;
    fbo.allocate(4, 4, GL_R8);
    ofTexture a = fbo.getTexture(), b;
    b.allocate(2, 2, GL_R8);
    // copyTexture makes b refer to a's GL texture and take its 4 x 4 size, replacing b's own 2 x 2
    // allocation.
    chain->copyTexture(a, b);
    EXPECT_FALSE(chain->isEmpty(b));
    EXPECT_EQ(b.getTextureData().textureID, a.getTextureData().textureID);
    EXPECT_EQ(b.getWidth(), 4);
    // The clear comes after the copy, so reading all ones through b shows that b shares a's
    // storage rather than holding a snapshot.
    fbo.begin();
    ofClear(255, 255, 255, 255);
    fbo.end();
    EXPECT_TRUE(filtertest::near(filtertest::readRed(b), cv::Mat::ones(4, 4, CV_32F), 0));
}

} // namespace
