#version 430 core

// White where the input is brighter than threshold (on the 0 to 255 scale), else black; an
// input equal to the threshold is black. The card's conversion of 8-bit texels to floats may
// miss k / 255 in the last bits, so the comparison keeps a margin far below one 8-bit step.

uniform sampler2D tex;
uniform int threshold;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

const float tie = 1.0 / 1024.0;

void main() {
    float value = texture(tex, In.texCoord).r * 255.0;
    fragColor = value - float(threshold) > tie ? vec3(1.0) : vec3(0.0);
}
