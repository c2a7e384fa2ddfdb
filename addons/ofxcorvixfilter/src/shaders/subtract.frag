#version 430 core

// "tex" minus "tex2"; an 8-bit target keeps only where "tex" is the brighter.

uniform sampler2D tex;
uniform sampler2D tex2;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    fragColor = texture(tex, In.texCoord).rgb - texture(tex2, In.texCoord).rgb;
}
