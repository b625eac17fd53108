#version 330 core

// Default fragment shader: colour times the textures (times the vertex colour when
// enabled), lit by every active light with Blinn-Phong shading, each light with its own
// block from the vertex shader; optionally darkened by the shadow map on unit 10. The
// opacity is the colour's times texture0's, lit or not.

const int MAX_LIGHTS = 4;

in vec2 texCoord;
in vec4 vertexFragColor;
in vec3 normal;
in vec3 eye;
in vec4 shadowPosition;
in LightCalc {
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
    vec3 toLight;
} lightIn[MAX_LIGHTS];

out vec4 fragColor;

struct Material {
    vec4 diffuse;
    vec4 ambient;
    vec4 specular;
    float shininess;
};

uniform sampler2D texture0;  // diffuse
uniform sampler2D texture1;  // ambient
uniform sampler2D texture2;  // specular
uniform sampler2D texture3;  // normal map
uniform sampler2DShadow shadow10;
uniform vec4 color = vec4(1.0, 1.0, 1.0, 1.0);
uniform bool enableVertexColor = false;
uniform int activeLightCount = 0;
uniform bool drawShadows = false;
uniform Material material = Material(vec4(1.0), vec4(1.0), vec4(1.0), 10.0);

void main()
{
    vec4 base = color;
    if (enableVertexColor) {
        base *= vertexFragColor;
    }

    vec4 result;
    if (activeLightCount > 0) {
        vec3 E = normalize(eye);
        vec3 surfaceNormal = normalize(normal);
        vec3 bump = normalize(texture(texture3, texCoord).xyz * 2.0 - 1.0);
        vec4 diffuseTexel = texture(texture0, texCoord);
        vec4 ambientTexel = texture(texture1, texCoord);
        vec4 specularTexel = texture(texture2, texCoord);
        result = vec4(0.0);
        for (int i = 0; i < MAX_LIGHTS; i++) {
            if (i >= activeLightCount) {
                break;
            }
            vec3 L = normalize(lightIn[i].toLight);
            // The normal map scales the normal per light; each light starts from the
            // surface's own normal.
            vec3 N = surfaceNormal * max(dot(L, bump), 0.0);
            float lambert = dot(N, L);
            vec4 ambient = material.ambient * lightIn[i].ambient * ambientTexel;
            vec4 diffuse = material.diffuse * lightIn[i].diffuse * clamp(lambert, 0.0, 1.0) * diffuseTexel;
            vec4 specular = vec4(0.0);
            if (lambert > 0.0) {
                specular = material.specular * lightIn[i].specular
                    * pow(max(dot(N, normalize(L + E)), 0.0), material.shininess) * specularTexel;
            }
            result.rgb += base.rgb * (ambient + diffuse + specular).rgb;
        }
        // Light changes the colour, never the opacity: that stays the drawing colour's
        // times the picture's, as unlit, so a picture keeps its transparency and a
        // glyph its coverage (the font atlas is white with the coverage in alpha). A sum
        // of the lights' alphas would make every lit surface opaque.
        result.a = base.a * diffuseTexel.a;
    } else {
        result = base * texture(texture0, texCoord);
    }

    if (drawShadows) {
        // The shadow matrix gives clip coordinates: divide by w and map to [0, 1].
        // Behind the light or beyond its far plane nothing was captured: lit.
        vec3 shadowCoord = shadowPosition.xyz / shadowPosition.w * 0.5 + 0.5;
        if (shadowPosition.w > 0.0 && shadowCoord.z <= 1.0) {
            float visibility = texture(shadow10, vec3(shadowCoord.xy, shadowCoord.z - 0.0005));
            result.rgb *= visibility;
        }
    }

    fragColor = clamp(result, 0.0, 1.0);
}
