#version 430 core

// Horizontal half of a (2 half_kernel + 1) square box mean. Taps that would fall outside the
// image are left out rather than repeated, so the mean shrinks to the texels that exist at
// the borders; half_kernel 0 leaves the image as it is. Each fragment lies on the centre of its
// own texel, so the taps are that texel's neighbours, fetched directly; the range of taps
// that exist is worked out once instead of testing every tap.

uniform sampler2D tex;
uniform int half_kernel;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec3 fragColor;

void main() {
    ivec2 size = textureSize(tex, 0);
    ivec2 pixel = ivec2(floor(In.texCoord * vec2(size)));
    int first = max(-half_kernel, -pixel.x);
    int last = min(half_kernel, size.x - 1 - pixel.x);
    vec3 sum = vec3(0.0);
    for (int k = first; k <= last; ++k) {
        ivec2 tap = pixel;
        tap.x += k;
        sum += texelFetch(tex, tap, 0).rgb;
    }
    fragColor = sum / float(last - first + 1);
}
