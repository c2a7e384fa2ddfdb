#version 430 compatibility

out block {
    vec4 position;
} Out;

void main() {
    Out.position = gl_Vertex;
}
