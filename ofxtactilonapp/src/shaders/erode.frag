 
#version 430 core

// Erosion of the clip image over a disc of radius half_win: black where more than the
// fraction threshold of the disc's pixels are exactly 0, else white. Beyond the border the
// edge pixels repeat. The pass draws the clip image at its own size; its pixels are fetched
// exactly, as filtering would blend the black ones with their neighbours.

uniform sampler2D tex;
uniform int half_win = 5;
uniform float threshold = 0.2;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

void main() {
    ivec2 size = textureSize(tex, 0);
    ivec2 centre = ivec2(floor(In.texCoord * vec2(size)));
    float count = 0.0;
    float hits = 0.0;
    for (int y = -half_win; y <= half_win; ++y) {
        for (int x = -half_win; x <= half_win; ++x) {
            if (length(vec2(x, y)) > float(half_win))
                continue;
            count += 1.0;
            if (texelFetch(tex, clamp(centre + ivec2(x, y), ivec2(0), size - 1), 0).r == 0.0)
                hits += 1.0;
        }
    }
    out_color = hits / count > threshold ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
}
