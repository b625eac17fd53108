#version 330 core
// A triangle larger than the screen, given in clip space: every pixel of the target.
layout(location = 0) in vec2 position;
out vec2 uv;
void main() {
    uv = position;
    gl_Position = vec4(position, 0.0, 1.0);
}
