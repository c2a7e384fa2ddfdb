#version 430 compatibility

// Area-weighted down-sampling of the rectangle texture "tex" to fbo_size: each source pixel
// counts with the area of it that the target pixel covers, times its alpha. Where the
// weights add up to nothing the result is transparent white.

uniform sampler2DRect tex;
uniform vec2 fbo_size;

void main() {
    vec2 scale = vec2(textureSize(tex)) / fbo_size;
    vec2 from = floor(gl_FragCoord.xy) * scale;
    vec2 to = from + scale;
    vec4 sum = vec4(0.0);
    float area = 0.0;
    for (float y = floor(from.y); y < to.y; y += 1.0) {
        for (float x = floor(from.x); x < to.x; x += 1.0) {
            vec2 covered = min(vec2(x, y) + 1.0, to) - max(vec2(x, y), from);
            vec4 c = texture(tex, vec2(x, y) + 0.5);
            float weight = covered.x * covered.y * c.a;
            sum += vec4(c.rgb * weight, weight);
            area += covered.x * covered.y;
        }
    }
    gl_FragColor = sum.a > 0.0 ? vec4(sum.rgb / sum.a, sum.a / area) : vec4(1.0, 1.0, 1.0, 0.0);
}
