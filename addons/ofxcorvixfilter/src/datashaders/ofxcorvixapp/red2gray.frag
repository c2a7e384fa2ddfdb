#version 430 core

// The red channel of "tex" as a grey value.

uniform sampler2D tex;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 fragColor;

void main() {
    float red = texture(tex, In.texCoord).r;
    fragColor = vec4(red, red, red, 1.0);
}
