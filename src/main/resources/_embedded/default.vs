#version 330 core

// Default vertex shader: places the vertex by "mvp", passes texture coordinate and
// colour on, and prepares Blinn-Phong lighting for each active light in view space
// (the space of "normalMatrix"): the direction to the light and the light's colours go
// to the fragment shader in one block per light.

const int MAX_LIGHTS = 4;
const int LIGHT_DIRECTIONAL = 1;
const int LIGHT_POINT = 2;
const int LIGHT_SPOT = 3;

layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec2 vertexTexCoord;
layout(location = 2) in vec3 vertexNormal;
layout(location = 3) in vec4 vertexColor;

struct Light {
    int type;
    vec3 position;
    vec3 direction;
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
};

uniform mat4 mvp;
uniform mat4 shadowMvp;
uniform mat4 view;
uniform mat4 model;
uniform mat4 projection;
uniform mat3 normalMatrix;
uniform int activeLightCount = 0;
uniform Light light[MAX_LIGHTS];

out vec4 shadowPosition;
out vec2 texCoord;
out vec4 vertexFragColor;
out vec3 normal;
out vec3 eye;
out LightCalc {
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
    vec3 toLight;
} lightOut[MAX_LIGHTS];

void main()
{
    vec4 position = vec4(vertexPosition, 1.0);
    gl_Position = mvp * position;
    // The shadow matrix is the light's projection times view: the object's own model
    // matrix places the vertex in the world first, as it did in the capture.
    shadowPosition = shadowMvp * model * position;
    texCoord = vertexTexCoord;
    vertexFragColor = vertexColor;
    normal = vec3(0.0, 0.0, 1.0);
    eye = vec3(0.0, 0.0, 1.0);
    for (int i = 0; i < MAX_LIGHTS; i++) {
        lightOut[i].diffuse = vec4(0.0);
        lightOut[i].ambient = vec4(0.0);
        lightOut[i].specular = vec4(0.0);
        lightOut[i].toLight = vec3(0.0, 0.0, 1.0);
    }
    if (activeLightCount <= 0) {
        return;
    }

    vec3 viewPosition = (view * model * position).xyz;
    eye = normalize(-viewPosition);
    normal = normalize(normalMatrix * vertexNormal);
    for (int i = 0; i < MAX_LIGHTS; i++) {
        if (i >= activeLightCount) {
            break;
        }
        // A directional light shines along its direction, so the light lies the
        // opposite way; every other light from its position.
        vec3 toLight;
        if (light[i].type == LIGHT_DIRECTIONAL) {
            toLight = (view * vec4(-light[i].direction, 0.0)).xyz;
        } else {
            toLight = (view * vec4(light[i].position, 1.0)).xyz - viewPosition;
        }
        lightOut[i].toLight = normalize(toLight);
        lightOut[i].diffuse = light[i].diffuse;
        lightOut[i].ambient = light[i].ambient;
        lightOut[i].specular = light[i].specular;
    }
}
