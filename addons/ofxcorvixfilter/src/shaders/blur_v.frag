#version 430 core

// Vertical half of a (2 half_kernel + 1) square box mean. Taps that would fall outside the
// image are left out rather than repeated, so the mean shrinks to the texels that exist at
// the borders; half_kernel 0 leaves the image as it is.

uniform sampler2D tex;
uniform int half_kernel;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    vec2 size = vec2(textureSize(tex, 0));
    vec3 sum = vec3(0.0);
    float count = 0.0;
    for (int k = -half_kernel; k <= half_kernel; ++k) {
        vec2 q = In.texCoord + vec2(0.0, float(k) / size.y);
        if (q.y < 0.0 || q.y > 1.0)
            continue;
        sum += texture(tex, q).rgb;
        count += 1.0;
    }
    fragColor = sum / count;
}
