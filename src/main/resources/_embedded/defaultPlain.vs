#version 330 core

// Plain vertex shader of the shadow pass: placed by the shadow map's matrix (the
// light's projection times view) after the object's own model matrix.

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 3) in vec4 vertexColor;

uniform mat4 mvp;
uniform mat4 shadowMvp;
uniform mat4 model;

out vec2 texCoord;
out vec4 vertexFragColor;

void main()
{
    gl_Position = shadowMvp * model * vec4(vertexPosition, 1.0);
    texCoord = vertexTexCoord;
    vertexFragColor = vertexColor;
}
