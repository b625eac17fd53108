#version 330 core
// Second pass over the plasma: a soft bloom of its bright parts and a vignette, with
// the beat's pulse widening the bloom.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D previousPass;
uniform float pulse;
// The bloom reads twelve points on two rings around the pixel, the outer ring turned
// half a step: on a software renderer every texture read of a full-screen pass costs,
// and the framebuffer's linear filter blends the texels between the points.
const int TAPS = 12;
const vec2 RINGS[TAPS] = vec2[](
    vec2(1.5, 0.0), vec2(0.75, 1.299), vec2(-0.75, 1.299),
    vec2(-1.5, 0.0), vec2(-0.75, -1.299), vec2(0.75, -1.299),
    vec2(2.598, 1.5), vec2(0.0, 3.0), vec2(-2.598, 1.5),
    vec2(-2.598, -1.5), vec2(0.0, -3.0), vec2(2.598, -1.5));
void main() {
    vec2 st = uv * 0.5 + 0.5;
    vec3 base = texture(previousPass, st).rgb;
    vec3 bloom = vec3(0.0);
    float radius = 0.004 + 0.01 * pulse;
    for (int i = 0; i < TAPS; i++) {
        vec3 c = texture(previousPass, st + RINGS[i] * radius).rgb;
        bloom += max(c - 0.55, 0.0);
    }
    float vignette = 1.0 - 0.45 * dot(uv, uv) * 0.5;
    fragColor = vec4((base + bloom / float(TAPS) * 2.5) * vignette, 1.0);
}
