// The post-processing pass, written as for Shadertoy: iChannel0 is the scene's picture
// (the framebuffer "mainSceneFbo"), and fragCoord / iResolution.xy runs from 0 to 1
// across it.
void mainImage(out vec4 fragColor, in vec2 fragCoord)
{
    vec2 uv = fragCoord / iResolution.xy;
    vec3 scene = texture(iChannel0, uv).rgb;
    // A vignette: the middle as it is, the corners at half their brightness.
    vec2 fromMiddle = uv - 0.5;
    float vignette = 1.0 - dot(fromMiddle, fromMiddle);
    fragColor = vec4(scene * vignette, 1.0);
}
