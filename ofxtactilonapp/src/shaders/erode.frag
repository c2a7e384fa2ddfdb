 
#version 430 core

// Erosion of the clip image over a disc of radius half_win: black where more than the
// fraction threshold of the disc's pixels are exactly 0, else white. Beyond the border the
// edge pixels repeat (the texture clamps to its edge). The disc is read in blocks of 2 x 2
// pixels, each gathered unfiltered in one fetch, a quarter of the fetches of reading it pixel
// by pixel; a block's pixels count where they lie in the disc, x * x + y * y <= half_win^2.

uniform sampler2D tex;
uniform int half_win = 5;
uniform float threshold = 0.2;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

void main() {
    ivec2 size = textureSize(tex, 0);
    vec2 texel = 1.0 / vec2(size);
    ivec2 centre = ivec2(floor(In.texCoord * vec2(size)));
    int r2 = half_win * half_win;
    float count = 0.0;
    float hits = 0.0;
    for (int y = -half_win; y <= half_win; y += 2) {
        for (int x = -half_win; x <= half_win; x += 2) {
            // The block from (x, y) to (x + 1, y + 1), gathered in the order (x, y + 1),
            // (x + 1, y + 1), (x + 1, y), (x, y): its corner between the four pixels is sampled.
            vec4 g = textureGather(tex, (vec2(centre + ivec2(x, y)) + 1.0) * texel, 0);
            ivec4 dx = ivec4(x, x + 1, x + 1, x);
            ivec4 dy = ivec4(y + 1, y + 1, y, y);
            vec4 inside = vec4(lessThanEqual(dx * dx + dy * dy, ivec4(r2)));
            count += dot(inside, vec4(1.0));
            hits += dot(inside, vec4(equal(g, vec4(0.0))));
        }
    }
    out_color = hits / count > threshold ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
}
