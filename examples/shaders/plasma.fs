#version 330 core
// The slowly turning field of light with the music's spectrum: the glow follows the
// bass, the bars along the bottom the first half of the newest spectrum row.
in vec2 uv;
out vec4 fragColor;
uniform float time;
uniform float aspectRatio;
uniform float fade;
uniform float zoom;
uniform float hue;
uniform float flash;
uniform sampler2D spectrum;
float level(float x) {
    return texture(spectrum, vec2(x * 0.5, 1.0 - 0.5 / 16.0)).r;
}
void main() {
    vec2 p = uv * vec2(aspectRatio, 1.0) * zoom;
    float v = sin(p.x + time) + sin(p.y * 1.3 - time * 0.7)
            + sin(length(p + vec2(sin(time * 0.3), cos(time * 0.4)) * 2.0) * 2.0 - time);
    vec3 colour = 0.45 + 0.35 * cos(vec3(0.0, 0.6, 1.2) + hue + v * 1.2 + time * 0.2);
    float bass = level(0.01);
    colour *= 0.6 + 1.6 * bass;
    float x = uv.x * 0.5 + 0.5;
    float bar = level(pow(floor(x * 64.0) / 64.0, 2.0));
    float height = uv.y * 0.5 + 0.5;
    if (height < bar * 0.6) {
        colour = mix(colour, vec3(1.0, 0.8, 0.3), 0.8);
    }
    fragColor = vec4((colour * vec3(0.5, 0.7, 1.0) + flash * 0.35) * fade, 1.0);
}
