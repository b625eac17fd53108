#version 330 core
// Second pass over the plasma: a soft bloom of its bright parts and a vignette, with
// the beat's pulse widening the bloom.
in vec2 uv;
out vec4 fragColor;
uniform sampler2D previousPass;
uniform float pulse;
void main() {
    vec2 st = uv * 0.5 + 0.5;
    vec3 base = texture(previousPass, st).rgb;
    vec3 bloom = vec3(0.0);
    float radius = 0.004 + 0.01 * pulse;
    for (int i = -3; i <= 3; i++) {
        for (int j = -3; j <= 3; j++) {
            vec3 c = texture(previousPass, st + vec2(i, j) * radius).rgb;
            bloom += max(c - 0.55, 0.0);
        }
    }
    float vignette = 1.0 - 0.45 * dot(uv, uv) * 0.5;
    fragColor = vec4((base + bloom / 49.0 * 2.5) * vignette, 1.0);
}
