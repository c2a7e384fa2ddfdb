#version 430 compatibility

// Each point, mapped by "homo" and divided by its w, becomes a square of side radius; every
// corner carries its offset from the centre (-0.5 to 0.5) and the point's distance from
// the origin.

layout(points) in;
layout(triangle_strip, max_vertices = 4) out;

uniform mat4 homo;
uniform float radius = 100.0;

in block {
    vec4 position;
} In[];

out block {
    vec2 offset;
    float distance;
} Out;

void main() {
    vec4 centre = homo * vec4(In[0].position.xyz, 1.0);
    centre /= centre.w;
    float distance = length(In[0].position.xyz);
    for (int i = 0; i < 4; ++i) {
        vec2 offset = vec2(float(i % 2), float(i / 2)) - 0.5;
        Out.offset = offset;
        Out.distance = distance;
        gl_Position = gl_ModelViewProjectionMatrix * vec4(centre.xy + offset * radius, centre.z, 1.0);
        EmitVertex();
    }
    EndPrimitive();
}
