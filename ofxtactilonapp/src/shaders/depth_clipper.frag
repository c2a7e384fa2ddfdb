 
#version 430 core

// White where the depth pixel's point lies inside the world box [min_xyz, max_xyz] (faces
// included), else black. A pixel without depth (0) is black with clip_zero, else white.
// Camera frame: metres, x right, y up in the mirrored image, looking along -z, rays from a
// 60 degree vertical field of view over the image rows. The pass draws the depth image at its
// own size, so each fragment reads its own camera pixel, fetched exactly: filtering must not
// blend a hole (0) with its neighbours.

uniform sampler2D tex;
uniform mat4 c2w;
uniform vec3 min_xyz = vec3(-1.0, 0.05, -1.0);
uniform vec3 max_xyz = vec3(1.0, 0.10, 1.0);
uniform bool flip_h = false;
uniform bool flip_v = false;
uniform bool clip_zero = true;

in block {
    vec2 texCoord;
} In;

layout(location = 0) out vec4 out_color;

void main() {
    vec2 size = vec2(textureSize(tex, 0));
    vec2 p = floor(In.texCoord * size);
    float d = texelFetch(tex, clamp(ivec2(p), ivec2(0), ivec2(size) - 1), 0).r;
    out_color = vec4(0.0, 0.0, 0.0, 1.0);
    if (d == 0.0) {
        if (!clip_zero)
            out_color = vec4(1.0);
        return;
    }
    d = d * 65535.0 * 0.001;

    float f = (size.y / 2.0) / tan(radians(30.0));
    vec2 c = (size - 1.0) / 2.0;
    vec3 ray = vec3((p.x - c.x) / f, (p.y - c.y) / f, 1.0);
    if (flip_h)
        ray.x = -ray.x;
    if (flip_v)
        ray.y = -ray.y;
    ray.yz = -ray.yz;

    vec4 world = c2w * vec4(ray * d, 1.0);
    world /= world.w;
    if (all(greaterThanEqual(world.xyz, min_xyz)) && all(lessThanEqual(world.xyz, max_xyz)))
        out_color = vec4(1.0);
}
