static const char* graycodeComputeShader = R"(
#version 440 compatibility

// Gray-code stripe patterns for structured-light calibration, written into an rgba8 image.
// _type: 0 horizontal stripes, 1 vertical stripes, 2 and 3 their inverses, 4 all white;
// _level: which bit of the Gray code of the row (or column) the stripes show.

layout(local_size_x = 32, local_size_y = 32) in;
layout(rgba8, binding = 0) uniform writeonly image2D pattern;

uniform int _type;
uniform int _level;

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(p, imageSize(pattern))))
        return;
    int along = (_type == 0 || _type == 2) ? p.y : p.x;
    int gray = along ^ (along >> 1);
    float value = float((gray >> _level) & 1);
    if (_type == 2 || _type == 3)
        value = 1.0 - value;
    if (_type == 4)
        value = 1.0;
    imageStore(pattern, p, vec4(vec3(value), 1.0));
}
)";
