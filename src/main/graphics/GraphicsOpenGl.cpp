/*
 * Brings up and drives the OpenGL renderer as one process-wide instance: init loads GL through
 * libepoxy once, checks the configured version and optionally routes driver debug messages into
 * the logger, then applies default state and marks graphics running, while exit only clears that
 * flag. Errors are read only while running. Saved GL states sit on a stack that pushState and
 * popState must pair, and screenshots read the framebuffer back tightly packed before writing a
 * PNG.
 */
#include "graphics/GraphicsOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GlCheck.h"
#include "graphics/ImageStb.h"
#include "io/ResourceReleaseCheck.h"
#include "time/SystemTime.h"
#include "ui/Window.h"

#include <cinttypes>
#include <memory>
#include <string>

namespace {

struct EnumName {
    GLenum value;
    const char *name;
};

const EnumName DEBUG_SOURCES[] = {
    {GL_DEBUG_SOURCE_API, "API"},
    {GL_DEBUG_SOURCE_WINDOW_SYSTEM, "WINDOW_SYSTEM"},
    {GL_DEBUG_SOURCE_SHADER_COMPILER, "SHADER_COMPILER"},
    {GL_DEBUG_SOURCE_THIRD_PARTY, "THIRD_PARTY"},
    {GL_DEBUG_SOURCE_APPLICATION, "APPLICATION"},
    {GL_DEBUG_SOURCE_OTHER, "OTHER"},
};

// Push and pop group markers map to the same text, so the log does not tell them apart.
const EnumName DEBUG_TYPES[] = {
    {GL_DEBUG_TYPE_ERROR, "ERROR"},
    {GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR, "DEPRECATED_BEHAVIOR"},
    {GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR, "UNDEFINED_BEHAVIOR"},
    {GL_DEBUG_TYPE_PORTABILITY, "PORTABILITY"},
    {GL_DEBUG_TYPE_PERFORMANCE, "PERFORMANCE"},
    {GL_DEBUG_TYPE_OTHER, "OTHER"},
    {GL_DEBUG_TYPE_MARKER, "MARKER"},
    {GL_DEBUG_TYPE_PUSH_GROUP, "GROUP"},
    {GL_DEBUG_TYPE_POP_GROUP, "GROUP"},
};

const EnumName DEBUG_SEVERITIES[] = {
    {GL_DEBUG_SEVERITY_NOTIFICATION, "NOTIFICATION"},
    {GL_DEBUG_SEVERITY_HIGH, "HIGH"},
    {GL_DEBUG_SEVERITY_MEDIUM, "MEDIUM"},
    {GL_DEBUG_SEVERITY_LOW, "LOW"},
};

// Linear search of a fixed table; a value not listed yields "OTHER!", which differs from the
// tables' own "OTHER" entries.
template <size_t N>
const char *nameOf(const EnumName (&table)[N], GLenum value) {
    for (const EnumName &entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return "OTHER!";
}

// glGetString can return null, for example with no current context; the empty string keeps null
// out of the log formats.
const char *glText(GLenum name) {
    const GLubyte *text = glGetString(name);
    return text ? reinterpret_cast<const char *>(text) : "";
}

// libepoxy resolves entry points lazily; what can fail up front is having no current
// context at all, or a context that is not desktop OpenGL.
int loadOpenGl() {
    if (epoxy_gl_version() == 0) {
        return GL_LOADER_NO_CONTEXT;
    }
    if (!epoxy_is_desktop_gl()) {
        return GL_LOADER_VERSION_UNUSABLE;
    }
    return GL_LOADER_OK;
}

// libepoxy reports the version as major * 10 + minor, so asking for 3.3 compares against 33, and a
// 4.6 context (46) passes.
bool supportsVersion(int major, int minor) {
    return epoxy_is_desktop_gl() && epoxy_gl_version() >= major * 10 + minor;
}

// Debug output is core from 4.3 and otherwise needs the KHR_debug extension.
bool hasDebugOutput() {
    return epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_KHR_debug");
}

}  // namespace

// Registered only by init at TRACE level; with synchronous output it runs inside the GL call that
// raised the message, which arrives null-terminated, so its length is not needed.
void GLAPIENTRY openGlDebugLogProcess(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                      const GLchar *message, const void *userParam) {
    (void)length;
    (void)userParam;
    LOG_DEBUG("OpenGL LOG %s/%s/%s (%u): %s", nameOf(DEBUG_SOURCES, source), nameOf(DEBUG_TYPES, type),
              nameOf(DEBUG_SEVERITIES, severity), id, message);
}

// Private to construct and built on first use, so every caller shares one GL state and one stack.
GraphicsOpenGl &GraphicsOpenGl::getInstance() {
    static GraphicsOpenGl instance;
    return instance;
}

GraphicsOpenGl::~GraphicsOpenGl() {
    // The release check set in init calls getInstance(), so it is cleared before this object goes
    // away.
    setResourceReleaseCheck(nullptr);
    if (!stateStack.empty()) {
        LOG_WARNING("Non-empty state stack during destructor. size:%u", static_cast<unsigned>(stateStack.size()));
    }
}

bool GraphicsOpenGl::init() {
    // Loading and the version check run once; a failed version check leaves initialized false, so
    // a later init tries again.
    if (!initialized) {
        int result = loadOpenGl();
        if (result != GL_LOADER_OK) {
            if (result == GL_LOADER_VERSION_UNUSABLE) {
                LOG_WARNING("Invalid OpenGL version: %s", glText(GL_VERSION));
            }
            // Any loader failure is fatal; the version string is logged only when a context exists
            // but is not desktop GL.
            LOG_FATAL("Failed to initialize OpenGL: %d", result);
            return false;
        }
        LOG_DEBUG("OpenGL: %s, GLSL: %s, Renderer: %s, Vendor: %s", glText(GL_VERSION),
                  glText(GL_SHADING_LANGUAGE_VERSION), glText(GL_RENDERER), glText(GL_VENDOR));

        // Only at TRACE level: synchronous mode keeps messages in call order, and the control call
        // enables every source, type and severity.
        if (LoggerSettings::getInstance().logLevel <= LOG_LEVEL_TRACE && hasDebugOutput()) {
            glEnable(GL_DEBUG_OUTPUT);
            glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
            glDebugMessageCallback(openGlDebugLogProcess, nullptr);
            glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_TRUE);
        }

        GLint maxTextureSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
        LOG_TRACE("OpenGL variables: GL_MAX_TEXTURE_SIZE:%d", maxTextureSize);

        const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
        if (!supportsVersion(graphics.openGlMajorVersion, graphics.openGlMinorVersion)) {
            LOG_ERROR("OpenGL %d.%d not supported", graphics.openGlMajorVersion, graphics.openGlMinorVersion);
            return false;
        }
        initialized = true;
    }
    // Defaults and the running flag are set on every call, so init after exit restores them
    // without loading GL again.
    setDefaults();
    running = true;
    setResourceReleaseCheck([] { return getInstance().handleErrors(); });
    return true;
}

bool GraphicsOpenGl::exit() {
    // Only the running flag drops; initialized stays, so the next init skips loading, and
    // checkError stops reading errors meanwhile.
    running = false;
    setResourceReleaseCheck(nullptr);
    return true;
}

void GraphicsOpenGl::setDefaults() {
    // The scissor test keeps clear and draws inside the box setViewport sets; blending uses
    // straight alpha, and LEQUAL lets a fragment at equal depth pass.
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    setDepthTest(true);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glFrontFace(GL_CCW);
    // WebGL 2 always cuts a strip at the largest value of the index type; script
    // geometry is built for that.
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_ES3_compatibility")) {
        glEnable(GL_PRIMITIVE_RESTART_FIXED_INDEX);
    }
}

void GraphicsOpenGl::resetViewport() {
    const WindowSettings &window = WindowSettings::getInstance();
    setViewport(window.canvasX, window.canvasY, window.canvasWidth, window.canvasHeight);
}

void GraphicsOpenGl::setViewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
    glViewport(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
               static_cast<GLsizei>(height));
    // With the scissor test on, clearing and drawing stay inside the canvas.
    glScissor(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(width),
              static_cast<GLsizei>(height));
}

void GraphicsOpenGl::setClearColor(const Color &clearColor) {
    // Before init no GL context has been loaded, so the call is skipped; the channels are narrowed
    // to float.
    if (!initialized) {
        return;
    }
    glClearColor(static_cast<GLfloat>(clearColor.r), static_cast<GLfloat>(clearColor.g),
                 static_cast<GLfloat>(clearColor.b), static_cast<GLfloat>(clearColor.a));
}

void GraphicsOpenGl::setColor(const Color &newColor) {
    color = newColor;
}

Color GraphicsOpenGl::getColor() const {
    return color;
}

void GraphicsOpenGl::clear() {
    // With the scissor test on, only the canvas box is cleared and any area outside it stays as it
    // was.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

bool GraphicsOpenGl::handleErrors() {
    return checkError();
}

bool GraphicsOpenGl::checkError() {
    // Returns false, meaning no error found, whenever graphics is not running, even though nothing
    // was checked.
    if (!running) {
        LOG_TRACE("OpenGL errors not checked, graphics not initialized");
        return false;
    }
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) {
        return false;
    }
    LOG_ERROR("OpenGL Error: %s", glErrorName(error).c_str());
    if (firstError) {
        // Driver details go with the first error only, keeping repeated errors short.
        LOG_ERROR("OpenGL: %s, GLSL: %s, Renderer: %s, Vendor: %s", glText(GL_VERSION),
                  glText(GL_SHADING_LANGUAGE_VERSION), glText(GL_RENDERER), glText(GL_VENDOR));
        firstError = false;
    }
    return true;
}

void GraphicsOpenGl::setDepthTest(bool enable) {
    if (enable) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
}

void GraphicsOpenGl::pushState() {
    OpenGlState state;
    state.capture();
    stateStack.push_back(state);
}

void GraphicsOpenGl::popState() {
    // An unmatched pop is reported and ignored, leaving GL state unchanged.
    if (stateStack.empty()) {
        LOG_WARNING("Attempting to pop empty stack");
        return;
    }
    stateStack.back().restore();
    stateStack.pop_back();
}

bool GraphicsOpenGl::readPixelsRgb(uint32_t width, uint32_t height, std::vector<uint8_t> &pixels) {
    // Rows of width * 3 bytes are padded under the default pack alignment of 4, and a
    // bound pixel-pack buffer would turn the pointer into an offset: read with neither.
    GLint packAlignment = 4;
    GLint packBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // Sized tightly: a 5-pixel row is 15 bytes, which alignment 4 would pad to 16, so the read
    // would run past this buffer.
    pixels.assign(static_cast<size_t>(width) * height * 3, 0);
    bool read = GL_CHECK(glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGB,
                                      GL_UNSIGNED_BYTE, pixels.data()));
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(packBuffer));
    return read;
}

bool GraphicsOpenGl::takeScreenshot(const Window *window) {
    if (!window) {
        LOG_ERROR("Screenshot needs a window");
        return false;
    }
    // The name carries the system time in milliseconds, so screenshots taken in different
    // milliseconds get different files.
    std::string fileName = "screenshot_" + std::to_string(SystemTime::getTimeInMilliseconds()) + ".png";
    std::vector<uint8_t> pixels;
    // The whole window is read bottom row first; write flips the rows before encoding.
    if (!readPixelsRgb(window->getWidth(), window->getHeight(), pixels)) {
        LOG_ERROR("Screenshot '%s' could not be read", fileName.c_str());
        return false;
    }
    // newInstance yields null on allocation failure or an unsupported extension, and this name
    // always ends in .png.
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(fileName));
    return image && image->write(static_cast<int32_t>(window->getWidth()), static_cast<int32_t>(window->getHeight()), 3,
                                 pixels.data());
}
