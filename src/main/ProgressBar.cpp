/*
 * Fetches the bar's shader and program from their managers, builds a canvas-sized quad, then draws
 * the quad under the program with the fraction in "percent"; free releases the quad alone.
 */
#include "ProgressBar.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/ShaderOpenGl.h"
#include "graphics/ShaderProgramOpenGl.h"
#include "graphics/TexturedQuad.h"

ProgressBar::~ProgressBar() {
    free();
}

bool ProgressBar::init() {
    // A project file of this name takes the compiled-in shader's place.
    Shader *shader = MemoryManager<Shader>::getInstance().getResource("_embedded/progressBar.fs", true);
    if (!shader || !shader->load(false)) {
        LOG_FATAL("Could not compile progress bar");
        return false;
    }
    // Without a vertex shader of its own, linking attaches the default one.
    program = MemoryManager<ShaderProgram>::getInstance().getResource("DefaultProgressBar", true);
    if (!program || !program->addShader(shader) || !program->link()) {
        LOG_FATAL("Could not initialize progress bar");
        return false;
    }
    const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
    quad = TexturedQuad::newInstance(graphics.canvasWidth, graphics.canvasHeight);
    return quad->init();
}

void ProgressBar::draw(double percent) {
    if (!quad || !program) {
        LOG_WARNING("ProgressBar not properly initialized. Cannot draw.");
        return;
    }
    program->bind();
    // A location of -1 skips the upload, so the quad is still drawn, with the uniform left as it
    // was.
    GLint location = ShaderProgramOpenGl::getUniformLocation("percent");
    if (location != -1) {
        glUniform1f(location, static_cast<float>(percent));
    }
    quad->draw();
    program->unbind();
}

bool ProgressBar::free() {
    // The null reset makes a second free, such as the destructor's after an explicit call, do
    // nothing.
    if (quad) {
        quad->free();
        delete quad;
        quad = nullptr;
    }
    return true;
}
