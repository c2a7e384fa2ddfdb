 
#version 430 core

// False colours for depth: hue from red just above 0 m to blue (0.67) at 10 m, wrapping
// beyond; no depth (0) is black.

uniform sampler2D tex;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

vec3 hsv2rgb(vec3 hsv) {
    vec3 k = vec3(1.0, 2.0 / 3.0, 1.0 / 3.0);
    vec3 p = abs(fract(hsv.x + k) * 6.0 - 3.0);
    return hsv.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), hsv.y);
}

void main() {
    float d = texture(tex, In.texCoord).r * 65535.0 * 0.001;
    out_color = vec4(hsv2rgb(vec3(d / 10.0 * 0.67, 1.0, 1.0)), 1.0);
    if (d == 0.0)
        out_color = vec4(0.0, 0.0, 0.0, 1.0);
}
