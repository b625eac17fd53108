#version 330 core

// Fragment shader of the quad that shows the main output framebuffer in the window:
// the framebuffer's picture as it is. That quad is white, unlit and without vertex
// colours, and the window clamps to [0, 1] before blending, so the default shaders'
// colour, lighting and clamp would change no pixel; a bare texture read is what
// software GL copies fastest.

in vec2 texCoord;
out vec4 fragColor;

uniform sampler2D texture0;

void main()
{
    fragColor = texture(texture0, texCoord);
}
