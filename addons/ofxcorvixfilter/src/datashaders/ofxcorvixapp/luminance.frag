#version 430 core

// The grey value (Rec. 601 weights) of "tex".

uniform sampler2D tex;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 fragColor;

void main() {
    float grey = dot(vec3(0.299, 0.587, 0.114), texture(tex, In.texCoord).rgb);
    fragColor = vec4(vec3(grey), 1.0);
}
