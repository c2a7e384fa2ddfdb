#pragma once
// Filters: the operator's parameters of the filter chain, their groups and the six
// published stage textures.
//
// guiGroup ("Corvix") is what the parameter panel shows and the settings file stores: the two
// flips, then the groups "Background", "Smooth", "Highpass", "Amplify" and "Output". The names
// are the operator's labels and the settings file's element names, used exactly as written;
// the letters in parentheses are labels only. blobsPresent has no name and no group: the
// tracking application sets it before every run. The published textures ("RAW", "RESULT",
// "BG", "FG", "HIGHPASS", "AMPLIFY") share the chain's working textures; they stay
// unallocated until the chain first runs.

#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofTexture.h"

class Filters {
public:
    Filters();
    Filters(const Filters&) = delete;
    Filters& operator=(const Filters&) = delete;

    virtual void reloadShaders() = 0;

    ofParameter<bool> flipVertical;
    ofParameter<bool> flipHorizontal;
    ofParameter<bool> subtractBg;
    ofParameter<bool> dynamicSubtract;
    ofParameter<float> subtractSpeed;
    ofParameter<bool> blobsPresent;
    ofParameter<bool> smoothEnable;
    ofParameter<int> smooth;
    ofParameter<bool> highpassEnable;
    ofParameter<int> highpassBlur;
    ofParameter<int> highpassNoise;
    ofParameter<bool> amplifyEnable;
    ofParameter<int> amplify;
    ofParameter<bool> inverse;
    ofParameter<bool> dynamicThreshold;
    ofParameter<int> dynamicThresholdSize;
    ofParameter<int> imageThreshold;

    ofTexture rawTexture;
    ofTexture resultTexture;
    ofTexture bgTexture;
    ofTexture fgTexture;
    ofTexture highpassTexture;
    ofTexture amplifyTexture;

    ofParameterGroup backgroundGroup;
    ofParameterGroup smoothGroup;
    ofParameterGroup highpassGroup;
    ofParameterGroup amplifyGroup;
    ofParameterGroup outputGroup;
    ofParameterGroup guiGroup;

protected:
    // Owners destroy the chain through its own type, never through this base.
    ~Filters() = default;
};
