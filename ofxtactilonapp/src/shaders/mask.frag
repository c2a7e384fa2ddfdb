 
#version 430 core

// The output image: the amplified infrared image wherever the mask is not 0 (however
// faint), the tracking application's background elsewhere.

uniform sampler2D fg_tex;
uniform sampler2D bg_tex;
uniform sampler2D mask_tex;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

void main() {
    float fg = texture(fg_tex, In.texCoord).r;
    float bg = texture(bg_tex, In.texCoord).r;
    float m = texture(mask_tex, In.texCoord).r;
    out_color = m > 0.0 ? vec4(vec3(fg), 1.0) : vec4(vec3(bg), 1.0);
}
