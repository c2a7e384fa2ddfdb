/*
 * Publishes frames under a name through a SharedFrameWriter: CreateSender must succeed first,
 * since each send checks that the writer is open and that the size matches the created one;
 * SendTexture reads the texture into a reused pixel buffer before publishing it.
 */
#include "SpoutSender.h"

#include "SharedFrame.h"
#include "TexturePixels.h"

bool SpoutSender::CreateSender(const char* name, unsigned int width, unsigned int height, uint32_t format) {
    error.clear();
    if (!name) {
        error = "no sender name";
        return false;
    }
    std::string why = writer.create(name, width, height, format == 0 ? spout::kFormatBGRA8 : format);
    // When only a live sender holds the name, error stays empty, yet the call still returns false.
    if (!writer.refusedForLiveSender())
        error = why;
    return why.empty();
}

bool SpoutSender::SendTexture(unsigned int textureID, unsigned int textureTarget, unsigned int width,
                              unsigned int height, bool invert, unsigned int /*hostFBO*/) {
    if (!writer.isOpen() || width != writer.getWidth() || height != writer.getHeight())
        return false;
    if (!spout::readTexturePixels(textureID, textureTarget, width, height, writer.getFormat(), pixels))
        return false;
    // Rows are tightly packed at 4 bytes per pixel, e.g. width 384 gives a 1536-byte stride.
    return writer.publish(pixels.data(), size_t(width) * 4, invert);
}

bool SpoutSender::SendImage(const unsigned char* image, unsigned int width, unsigned int height, bool invert) {
    if (!writer.isOpen() || width != writer.getWidth() || height != writer.getHeight())
        return false;
    return writer.publish(image, size_t(width) * 4, invert);
}

void SpoutSender::ReleaseSender(uint32_t /*msec*/) { writer.close(); }
