 
#version 430 core

// The output image: the amplified infrared image wherever the mask is not 0 (however
// faint), the tracking application's background elsewhere. The amplified image and the mask
// have the output's size and are fetched exactly, so filtering cannot widen the mask; the
// background may still have another size and is sampled.

uniform sampler2D fg_tex;
uniform sampler2D bg_tex;
uniform sampler2D mask_tex;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

void main() {
    ivec2 size = textureSize(mask_tex, 0);
    ivec2 pixel = clamp(ivec2(floor(In.texCoord * vec2(size))), ivec2(0), size - 1);
    float fg = texelFetch(fg_tex, pixel, 0).r;
    float bg = texture(bg_tex, In.texCoord).r;
    float m = texelFetch(mask_tex, pixel, 0).r;
    out_color = m > 0.0 ? vec4(vec3(fg), 1.0) : vec4(vec3(bg), 1.0);
}
