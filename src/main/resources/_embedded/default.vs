#version 330 core

// Default vertex shader: places the vertex by "mvp" and passes texture coordinate and
// colour on. Lighting and shadow inputs arrive with the renderer.

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 2) in vec3 vertexNormal;
layout(location = 3) in vec4 vertexColor;

uniform mat4 mvp;

out vec2 texCoord;
out vec4 vertexFragColor;

void main()
{
    gl_Position = mvp * vec4(vertexPosition, 1.0);
    texCoord = vertexTexCoord;
    vertexFragColor = vertexColor;
}
