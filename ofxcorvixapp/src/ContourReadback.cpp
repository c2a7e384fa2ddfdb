#include "ContourReadback.h"

#include <epoxy/gl.h>

#include "ContourFinder.h"
#include "ofGLStateGuard.h"
#include "ofGLUtils.h"
#include "ofLog.h"
#include "ofTexture.h"

void readTextureToPixels(const ofTexture& texture, ofPixels& pixels) {
    // The GL writes width x height bytes wherever the buffer points: refuse a buffer that
    // could not hold them rather than overrun it.
    if (float(pixels.getWidth()) != texture.getWidth() || float(pixels.getHeight()) != texture.getHeight() ||
        pixels.getNumChannels() != 1) {
        ofLogError("ContourFinder") << "cannot read a " << texture.getWidth() << " x " << texture.getHeight()
                                    << " texture into " << pixels.getWidth() << " x " << pixels.getHeight() << " x "
                                    << pixels.getNumChannels() << " pixels";
        return;
    }
    const ofTextureData& data = texture.getTextureData();
    // Rows are then written back to back: the buffer has no padding between them.
    ofScopedPixelStore alignment(GL_PACK_ALIGNMENT,
                                 ofGetGLAlignment(pixels.getWidth() * pixels.getBytesPerPixel()));
    glBindTexture(data.textureTarget, data.textureID);
    glGetTexImage(data.textureTarget, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.getData());
    glBindTexture(data.textureTarget, 0);
}

cv::Mat readBackContactImage(const ofTexture& texture) {
    ofPixels& pixels = contourReadbackPixels;
    if (!pixels.isAllocated() || float(pixels.getWidth()) != texture.getWidth() ||
        float(pixels.getHeight()) != texture.getHeight())
        pixels.allocate(size_t(texture.getWidth()), size_t(texture.getHeight()), 1);
    readTextureToPixels(texture, pixels);
    return cv::Mat(int(pixels.getHeight()), int(pixels.getWidth()), CV_8UC1, pixels.getData(), pixels.getWidth());
}

int ContourFinder::findContours(const ofTexture& texture) {
    if (!texture.isAllocated()) {
        blobs.clear();
        return 0;
    }
    cv::Mat image = readBackContactImage(texture);
    return extractBlobs(image);
}
