#pragma once
// Moves 4-byte pixels between a GL texture's level 0 and memory (glGetTexImage and
// glTexSubImage2D), for the texture-sharing layer.
//
// Works on GL_TEXTURE_2D and GL_TEXTURE_RECTANGLE textures in the current context. Refuses
// (returns false, touches nothing) a name that is not a texture, another target, a texture
// whose level 0 is not exactly width x height, or one of an integer, depth or stencil format.
// Any colour format converts (one- and two-channel textures arrive as red, red-green). Restores what it changes: the target's
// binding, the pack/unpack alignment and row length, and the bound pixel buffers. Cost: one
// synchronous transfer of width x height x 4 bytes.

#include <cstdint>
#include <vector>

namespace spout {

// Byte order of a pixel, as the segment's format names it (see SharedFrame.h).
bool readTexturePixels(unsigned int texture, unsigned int target, uint32_t width, uint32_t height,
                       uint32_t format, std::vector<uint8_t>& pixels);
bool writeTexturePixels(unsigned int texture, unsigned int target, uint32_t width, uint32_t height,
                        uint32_t format, const uint8_t* pixels);

// The largest texture side of the current GL context (GL_MAX_TEXTURE_SIZE), or 0 when no
// context is current.
uint32_t maxTextureSide();

} // namespace spout
