 
#version 430 core

// The front end's passes draw texture quads: their own texture coordinates run from 0 to 1
// over the texture, also when the quad is mirrored, so they are handed on unchanged.

uniform mat4 modelViewProjectionMatrix;
uniform sampler2D tex;

layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec2 texCoord;

out gl_PerVertex {
    vec4 gl_Position;
};

out block {
    vec2 texCoord;
} Out;

void main() {
    Out.texCoord = texCoord;
    gl_Position = modelViewProjectionMatrix * vec4(position, 1.0);
}
