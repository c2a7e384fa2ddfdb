#version 430 core

// Mean adaptive threshold: white where the input exceeds the mean of the odd square block
// around it (side from "threshold", at least 3) by more than threshSize / 255. Taps outside
// the image are left out; each fragment lies on the centre of its own texel, so the block's
// texels are fetched directly over the range that exists. The differences to the centre are
// summed rather than the values, so a flat neighbourhood gives exactly 0 instead of a rounding
// error that could turn it white, and the comparison keeps a margin far below one 8-bit step
// for the same reason.

uniform sampler2D tex;
uniform int threshold;
uniform int threshSize;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

const float tie = 1.0 / 1024.0;

void main() {
    int side = (max(3, threshold) / 2) * 2 + 1;
    int radius = side / 2;
    ivec2 size = textureSize(tex, 0);
    ivec2 pixel = ivec2(floor(In.texCoord * vec2(size)));
    ivec2 first = max(pixel - radius, ivec2(0));
    ivec2 last = min(pixel + radius, size - 1);
    float centre = texelFetch(tex, pixel, 0).r;
    float above = 0.0;
    for (int y = first.y; y <= last.y; ++y) {
        // Row by row, so the running sum stays small.
        float row = 0.0;
        for (int x = first.x; x <= last.x; ++x)
            row += centre - texelFetch(tex, ivec2(x, y), 0).r;
        above += row;
    }
    float count = float((last.x - first.x + 1) * (last.y - first.y + 1));
    fragColor = above / count * 255.0 - float(threshSize) > tie ? vec3(1.0) : vec3(0.0);
}
