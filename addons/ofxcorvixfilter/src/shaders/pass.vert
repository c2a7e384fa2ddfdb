#version 430 core

// Shared by every stage of the filter chain. The stage draws one rectangle from (0, 0) to
// its input's size in pixels, so position / size of "tex" puts each fragment centre on the
// centre of the input texel at the same place.

uniform mat4 modelViewProjectionMatrix;
uniform sampler2D tex;

layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texCoord;

out block {
    vec2 texCoord;
} Out;

void main() {
    Out.texCoord = position.xy / vec2(textureSize(tex, 0));
    gl_Position = modelViewProjectionMatrix * vec4(position, 1.0);
}
