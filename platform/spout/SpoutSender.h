#pragma once
// The platform's texture sender: publishes a GL texture (or a pixel buffer) under a name so
// that receivers in other processes of this machine can take it (SpoutReceiver).
//
//   SpoutSender sender;
//   if (sender.CreateSender("RESULT", 384, 480, 87))
//       sender.SendTexture(texture.id, GL_TEXTURE_2D, 384, 480, false, 0);
//   sender.ReleaseSender(0);
//
// Frames travel through a shared-memory segment (SharedFrameWriter). Format 87
// (DXGI_FORMAT_B8G8R8A8_UNORM, the default for 0) publishes bytes B, G, R, A; 28 publishes
// R, G, B, A; other formats are refused. Rows are published in the texture's own order
// (glGetTexImage: row 0 first); invert publishes them bottom row first.
// Cost per SendTexture: one glGetTexImage of width x height x 4 bytes and one copy into the
// segment. Failures return false and leave the previous frame published; nothing throws.

#include <cstdint>
#include <string>
#include <vector>

#include "SharedFrameWriter.h"

class SpoutSender {
public:
    // Makes the sender under that name and size; false when the name is empty, too long,
    // held by another live sender or by anything of another user (which stays as it is), or
    // the size or format is refused. A sender that exists already is released first.
    bool CreateSender(const char* name, unsigned int width, unsigned int height, uint32_t format = 0);
    // Why the last CreateSender failed, for the operator: "" after a success, and also when
    // only a live sender of this user holds the name (it frees the name when it stops).
    const std::string& GetError() const { return error; }
    // Publishes level 0 of the texture, which must be exactly the sender's size. The host
    // frame buffer is not needed here (the texture is read directly) and is ignored.
    bool SendTexture(unsigned int textureID, unsigned int textureTarget, unsigned int width,
                     unsigned int height, bool invert = false, unsigned int hostFBO = 0);
    // Publishes width x height x 4 bytes, rows packed, in the sender's byte order.
    bool SendImage(const unsigned char* pixels, unsigned int width, unsigned int height, bool invert = false);
    // Removes the sender; the name is free again. The wait in milliseconds is not needed.
    void ReleaseSender(uint32_t msec = 0);

    bool IsCreated() const { return writer.isOpen(); }
    const std::string& GetName() const { return writer.getName(); }

private:
    spout::SharedFrameWriter writer;
    std::string error;
    std::vector<uint8_t> pixels;
};
