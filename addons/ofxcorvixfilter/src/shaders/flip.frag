#version 430 core

// The input mirrored as the two switches say, turned into one grey value.

uniform sampler2D tex;
uniform bool bVerticalMirror;
uniform bool bHorizontalMirror;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    vec2 q = In.texCoord;
    if (bVerticalMirror)
        q.y = 1.0 - q.y;
    if (bHorizontalMirror)
        q.x = 1.0 - q.x;
    vec3 c = texture(tex, q).rgb;
    float grey = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
    fragColor = vec3(grey);
}
