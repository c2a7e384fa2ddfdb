#version 430 compatibility

// White where the red channel of "tex" exceeds threshold, else black.

uniform sampler2DRect tex;
uniform float threshold = 0.5;

in vec2 texcoord;

void main() {
    float red = texture(tex, texcoord).r;
    gl_FragColor = red > threshold ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
