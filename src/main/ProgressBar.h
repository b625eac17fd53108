// The loading bar drawn while the demo loads and while files are reloaded: a
// canvas-sized quad drawn with the program "DefaultProgressBar", whose fragment shader
// "_embedded/progressBar.fs" draws a frame filled from the left by the loading fraction.
#pragma once

class ShaderProgram;
class TexturedQuad;

class ProgressBar {
public:
    ProgressBar() = default;
    ~ProgressBar();
    ProgressBar(const ProgressBar &) = delete;
    ProgressBar &operator=(const ProgressBar &) = delete;

    // Compiles and links the program and builds the quad; a shader that does not
    // compile or link is FATAL.
    bool init();
    // Draws the bar for a loading fraction from 0 to 1.
    void draw(double percent);
    bool free();

private:
    TexturedQuad *quad = nullptr;
    // Owned by the shader program manager.
    ShaderProgram *program = nullptr;
};
