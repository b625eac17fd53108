#version 330 core

// Loading bar: a frame across the middle of the canvas, filled from the left by
// "percent", fading out over the last few percent.

in vec2 texCoord;
out vec4 fragColor;

uniform vec3 borderColor = vec3(0.2, 0.2, 0.2);
uniform vec3 fillColor = vec3(0.4, 0.4, 0.4);
uniform vec3 clearColor = vec3(0.0, 0.0, 0.0);
uniform float percent = 0.0;
uniform float fadeThreshold = 0.95;

bool inside(vec2 point, vec2 corner, vec2 size)
{
    return point.x > corner.x && point.x < corner.x + size.x
        && point.y > corner.y && point.y < corner.y + size.y;
}

void main()
{
    float alpha = 1.0;
    if (percent > fadeThreshold) {
        alpha = clamp(1.0 - (percent - fadeThreshold) / (1.0 - fadeThreshold), 0.0, 1.0);
    }

    vec2 border = vec2(0.01, 0.01 * 16.0 / 9.0);
    vec2 fillCorner = vec2(0.2 + border.x, 0.4 + border.y);
    vec2 fillSize = vec2((0.6 - 2.0 * border.x) * percent, 0.2 - 2.0 * border.y);

    if (inside(texCoord, fillCorner, fillSize) && alpha > 0.0) {
        fragColor = vec4(fillColor, alpha);
    } else if (inside(texCoord, vec2(0.2, 0.4), vec2(0.6, 0.2))) {
        fragColor = vec4(borderColor, alpha);
    } else {
        fragColor = vec4(clearColor, 0.0);
    }
}
