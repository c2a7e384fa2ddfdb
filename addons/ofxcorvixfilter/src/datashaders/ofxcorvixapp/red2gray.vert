#version 430 core

uniform mat4 modelViewProjectionMatrix;

layout(location = 0) in vec4 position;
layout(location = 3) in vec2 texCoord;

out block {
    vec2 texCoord;
} Out;

void main() {
    Out.texCoord = texCoord;
    gl_Position = modelViewProjectionMatrix * position;
}
