// The background, written as for Shadertoy: the engine puts its Shadertoy header in
// front of this file (it declares iTime, iResolution, iChannel0 to iChannel3 and calls
// mainImage with fragCoord in canvas pixels).
uniform float glowAmount;  // the sync track "glow", handed over by Demo.js

void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = (fragCoord - 0.5 * iResolution.xy) / iResolution.y;
    // iChannel1 is "fft0", the music's spectrum: x is the frequency, the top row the
    // newest. Its first bins are the bass.
    float bass = texture(iChannel1, vec2(0.02, 1.0 - 0.5 / 16.0)).r;
    float d = length(uv);
    float rings = 0.5 + 0.5 * sin(24.0 * d - iTime * 3.0);
    vec3 colour = mix(vec3(0.04, 0.06, 0.16), vec3(0.15, 0.45, 0.9), rings * (0.25 + 0.75 * glowAmount));
    colour += vec3(1.0, 0.55, 0.25) * min(1.0, 4.0 * bass) * max(0.0, 1.0 - 1.5 * d);
    fragColor = vec4(colour, 1.0);
}
