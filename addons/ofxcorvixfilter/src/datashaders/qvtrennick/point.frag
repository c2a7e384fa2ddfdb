#version 430 compatibility

// A round spot in each square, brightest at its centre and falling linearly to the rim.

uniform float strength = 0.5;

in block {
    vec2 offset;
    float distance;
} In;

void main() {
    float r = length(In.offset);
    if (r > 0.5)
        discard;
    float brightness = (1.0 - r / 0.5) * strength * In.distance / 1000.0;
    gl_FragColor = vec4(vec3(brightness), 1.0);
}
