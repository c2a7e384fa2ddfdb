#version 430 core

// White where the input is brighter than threshold (on the 0 to 255 scale), else black; an
// input equal to the threshold is black.

uniform sampler2D tex;
uniform int threshold;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    float value = texture(tex, In.texCoord).r;
    fragColor = value > float(threshold) / 255.0 ? vec3(1.0) : vec3(0.0);
}
