#version 430 core

// The running background average: "tex" is the new frame, "tex2" the accumulated
// background and fLearnRate the new frame's weight.

uniform sampler2D tex;
uniform sampler2D tex2;
uniform float fLearnRate;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    vec3 frame = texture(tex, In.texCoord).rgb;
    vec3 background = texture(tex2, In.texCoord).rgb;
    fragColor = mix(frame, background, 1.0 - fLearnRate);
}
