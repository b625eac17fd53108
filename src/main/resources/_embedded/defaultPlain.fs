#version 330 core

// Plain fragment shader of the shadow pass: unlit colour times the first texture.

in vec2 texCoord;
in vec4 vertexFragColor;
out vec4 fragColor;

uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform vec4 color = vec4(1.0, 1.0, 1.0, 1.0);
uniform bool enableVertexColor = false;

void main()
{
    vec4 base = color;
    if (enableVertexColor) {
        base *= vertexFragColor;
    }
    fragColor = clamp(base * texture(texture0, texCoord), 0.0, 1.0);
}
