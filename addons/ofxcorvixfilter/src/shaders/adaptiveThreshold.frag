#version 430 core

// Mean adaptive threshold: white where the input exceeds the mean of the odd square block
// around it (side from "threshold", at least 3) by more than threshSize / 255. Taps outside
// the image are left out. The differences to the centre are summed rather than the values,
// so a flat neighbourhood gives exactly 0 instead of a rounding error that could turn it white,
// and the comparison keeps a margin far below one 8-bit step for the same reason.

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
    vec2 size = vec2(textureSize(tex, 0));
    float centre = texture(tex, In.texCoord).r;
    float above = 0.0;
    float count = 0.0;
    for (int y = -radius; y <= radius; ++y) {
        float qy = In.texCoord.y + float(y) / size.y;
        if (qy < 0.0 || qy > 1.0)
            continue;
        for (int x = -radius; x <= radius; ++x) {
            float qx = In.texCoord.x + float(x) / size.x;
            if (qx < 0.0 || qx > 1.0)
                continue;
            above += centre - texture(tex, vec2(qx, qy)).r;
            count += 1.0;
        }
    }
    fragColor = above / count * 255.0 - float(threshSize) > tie ? vec3(1.0) : vec3(0.0);
}
