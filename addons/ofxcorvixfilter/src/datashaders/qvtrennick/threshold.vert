#version 430 compatibility

out vec2 texcoord;

void main() {
    texcoord = gl_Vertex.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
