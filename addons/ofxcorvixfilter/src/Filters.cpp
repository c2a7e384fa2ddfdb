/*
 * Builds the operator's parameter tree: each parameter gets its label, its default and, for
 * numbers, its range, and joins its group; the five groups are nested into guiGroup last, after
 * their members are in place.
 */
#include "Filters.h"

// Each parameter's default is the value its set() below gives it; blobsPresent starts false.
Filters::Filters() {
    guiGroup.setName("Corvix");
    guiGroup.add(flipVertical.set("Flip Vertical (v)", false));
    guiGroup.add(flipHorizontal.set("Flip Horizontal (h)", false));

    backgroundGroup.setName("Background");
    backgroundGroup.add(subtractBg.set("Subtract BG (b)", false));
    backgroundGroup.add(dynamicSubtract.set("Dynamic Subtract", false));
    // The speed cannot go below 1; learnBackground scales it by 0.001, or by 0.0001 while blobs
    // are present, so the default 1.0 gives a learn rate of 0.001.
    backgroundGroup.add(subtractSpeed.set("Subtract Speed", 1.0f, 1.0f, 2000.0f));

    smoothGroup.setName("Smooth");
    smoothGroup.add(smoothEnable.set("Enable", true));
    smoothGroup.add(smooth.set("Smooth", 4, 0, 15));

    highpassGroup.setName("Highpass");
    highpassGroup.add(highpassEnable.set("Enable", true));
    highpassGroup.add(highpassBlur.set("Blur", 10, 0, 200));
    highpassGroup.add(highpassNoise.set("Noise", 3, 0, 30));

    amplifyGroup.setName("Amplify");
    amplifyGroup.add(amplifyEnable.set("Enable", true));
    amplifyGroup.add(amplify.set("Amplify", 300, 0, 300));

    outputGroup.setName("Output");
    outputGroup.add(inverse.set("Inverse (i)", false));
    outputGroup.add(dynamicThreshold.set("Dynamic Threshold", false));
    outputGroup.add(dynamicThresholdSize.set("Dynamic Threshold Size", 7, 0, 20));
    outputGroup.add(imageThreshold.set("Image Threshold", 20, 0, 255));

    // Adding the groups after the two flips fixes the panel's order: the flips first, then
    // Background, Smooth, Highpass, Amplify and Output.
    guiGroup.add(backgroundGroup);
    guiGroup.add(smoothGroup);
    guiGroup.add(highpassGroup);
    guiGroup.add(amplifyGroup);
    guiGroup.add(outputGroup);
}
