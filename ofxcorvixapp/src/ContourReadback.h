#pragma once
// The contour finder's read-back of the contact texture, its graphics half: what
// ContourFinder::findContours reads before it searches, in the library that links the
// renderer. Each call is one synchronous glGetTexImage on the current context; the pack
// alignment is the caller's again afterwards.

#include <opencv2/core.hpp>

#include "ofPixels.h"

class ofTexture;

// Copies level 0 of the texture into pixels, which must already have the texture's size.
void readTextureToPixels(const ofTexture& texture, ofPixels& pixels);
// Reads an allocated texture back into contourReadbackPixels, sized to it, and returns that
// buffer as an 8-bit one-channel image (no copy): what findContours() searches.
cv::Mat readBackContactImage(const ofTexture& texture);
