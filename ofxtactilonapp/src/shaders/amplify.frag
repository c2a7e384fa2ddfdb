 
#version 430 core

// The infrared image times scale; the 8-bit target saturates at 1.

uniform sampler2D tex;
uniform float scale = 50.0;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 fragColor;

void main() {
    fragColor = texture(tex, In.texCoord) * scale;
}
