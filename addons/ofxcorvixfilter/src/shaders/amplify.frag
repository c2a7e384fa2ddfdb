#version 430 core

// On the 0 to 255 scale: v * v * highpassAmp / 128, so faint differences grow fast and the
// 8-bit target saturates them (highpassAmp 300: 10 gives 234, 11 and more give 255).

uniform sampler2D tex;
uniform int highpassAmp;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    float scale = float(highpassAmp) / 128.0;
    vec3 v = texture(tex, In.texCoord).rgb * 255.0;
    fragColor = v * v * scale / 255.0;
}
