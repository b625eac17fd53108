// Framebuffers on OpenGL. Unbinding rebuilds the colour texture's mip levels from what
// was just drawn, so a minified view of the framebuffer is smooth and current however
// it is sampled next: through the engine's texture binds, or by a script that binds the
// texture's GL name itself.
#include "graphics/FboOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/TextureOpenGl.h"
#include "profiler/Profiler.h"

#include <new>
#include <vector>

namespace {

// Bound framebuffers, newest last.
std::vector<FboOpenGl *> bindStack;

// Pairs each completeness code from glCheckFramebufferStatus with its constant's name for the log.
struct StatusName {
    GLenum status;
    const char *name;
};
const StatusName statusNames[] = {
    {GL_FRAMEBUFFER_UNDEFINED, "GL_FRAMEBUFFER_UNDEFINED"},
    {GL_FRAMEBUFFER_COMPLETE, "GL_FRAMEBUFFER_COMPLETE"},
    {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
    {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
    {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER"},
    {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER"},
    {GL_FRAMEBUFFER_UNSUPPORTED, "GL_FRAMEBUFFER_UNSUPPORTED"},
    {GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE, "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE"},
    {GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS, "GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS"},
};

// Any code outside the table, including 0, which GL returns when the check itself fails, gives a
// fixed fallback text.
const char *statusName(GLenum status) {
    for (const StatusName &entry : statusNames) {
        if (entry.status == status) {
            return entry.name;
        }
    }
    return "Unknown error code";
}

// Error checks, viewports and clears all go through the OpenGL graphics singleton.
Graphics &graphics() { return GraphicsOpenGl::getInstance(); }

}  // namespace

// The abstract reset forwards to the OpenGL bind stack.
void Fbo::reset() { FboOpenGl::reset(); }

// The constructor is private, so this is the way to make one; allocation failure is logged as
// fatal and gives null instead of throwing.
FboOpenGl *FboOpenGl::newInstance(const std::string &name) {
    FboOpenGl *fbo = new (std::nothrow) FboOpenGl(name);
    if (!fbo) {
        LOG_FATAL("Could not allocate memory for FBO '%s'", name.c_str());
        return nullptr;
    }
    return fbo;
}

// A framebuffer destroyed while bound must leave the stack, where a later unbind
// would rebind it.
FboOpenGl::~FboOpenGl() {
    // The whole stack is scanned because one framebuffer bound twice holds two entries.
    free();
    for (auto entry = bindStack.begin(); entry != bindStack.end();) {
        entry = *entry == this ? bindStack.erase(entry) : entry + 1;
    }
}

size_t FboOpenGl::getBindStackSize() { return bindStack.size(); }

// Answers from the stack rather than by asking GL.
GLuint FboOpenGl::getCurrentFramebufferId() { return bindStack.empty() ? 0 : bindStack.back()->framebufferId; }

// Each unbind pops one entry and rebuilds that framebuffer's mip levels, so the loop ends with the
// window bound.
void FboOpenGl::reset() {
    LOG_DEBUG("Reseting FBO bind stack");
    while (!bindStack.empty()) {
        bindStack.back()->unbind();
    }
}

// Only records the size; textures already made keep theirs, and generate overwrites both values
// with the canvas size.
void FboOpenGl::setDimensions(uint32_t newWidth, uint32_t newHeight) {
    width = newWidth;
    height = newHeight;
}

Texture *FboOpenGl::getColorTexture() const { return colorTexture; }

Texture *FboOpenGl::getDepthTexture() const { return depthTexture; }

// On failure `failure` is the log format, filled with the framebuffer's name, and the half-made
// texture is deleted so null is the only result to handle.
TextureOpenGl *FboOpenGl::createTexture(bool depth, const char *failure) {
    const GraphicsSettings &settings = DemoSettings::getInstance().graphics;
    TextureOpenGl *texture = TextureOpenGl::newInstance();
    texture->setFilter(settings.defaultFboTextureFilter);
    texture->setWrap(settings.defaultFboTextureWrap);
    if (depth) {
        texture->setFormat(TEXTURE_FORMAT_DEPTH_COMPONENT);
    }
    if (!texture->create(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
        LOG_ERROR(failure, getName().c_str());
        delete texture;
        return nullptr;
    }
    return texture;
}

// Each piece is made only when missing, so calling generate again after a failure resumes where it
// stopped; a false return keeps what was made until free.
bool FboOpenGl::generate() {
    PROFILER_BLOCK("FboOpenGl::generate");
    const WindowSettings &window = WindowSettings::getInstance();
    setDimensions(window.canvasWidth, window.canvasHeight);

    if (!colorTexture) {
        colorTexture = createTexture(false, "Could not create FBO color texture. name:'%s'");
        if (!colorTexture) {
            return false;
        }
    }
    if (!depthTexture) {
        depthTexture = createTexture(true, "Could not create FBO depth texture. name:'%s'");
        if (!depthTexture) {
            return false;
        }
    }
    if (framebufferId == 0) {
        glGenFramebuffers(1, &framebufferId);
        if (framebufferId == 0) {
            graphics().handleErrors();
            LOG_ERROR("Could not create FBO framebuffer. name:'%s'", getName().c_str());
            return false;
        }
    }
    // Binding goes through the stack so the attachments below land on this framebuffer, and the
    // target bound before is restored afterwards.
    bind();
    if (renderbufferId == 0) {
        glGenRenderbuffers(1, &renderbufferId);
        if (renderbufferId == 0) {
            graphics().handleErrors();
            LOG_ERROR("Could not create FBO render buffer. name:'%s'", getName().c_str());
            unbind();
            return false;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, renderbufferId);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbufferId);
    }
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture->getId(), 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture->getId(), 0);

    GLenum status = checkFramebufferStatus();
    // Nothing was drawn: the levels were made with the storage.
    popBinding();
    // An incomplete framebuffer has already been logged by the status check.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        return false;
    }
    LOG_INFO("Created FBO. name:'%s' id:%u dimensions:%ux%u, colorTexture:%p, depthTexture:%p", getName().c_str(),
             framebufferId, width, height, static_cast<void *>(colorTexture), static_cast<void *>(depthTexture));
    return true;
}

// GL_FRAMEBUFFER means the draw binding, so this checks whatever is bound for drawing, which after
// bind is this framebuffer.
GLenum FboOpenGl::checkFramebufferStatus() {
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_ERROR("FBO framebuffer status not OK. name:'%s', error:%s (0x%X)", getName().c_str(), statusName(status),
                  status);
    }
    return status;
}

// Zeroing the handles makes a second free do nothing and lets generate build everything again; the
// bind stack is not touched here.
void FboOpenGl::free() {
    PROFILER_BLOCK("FboOpenGl::free");
    for (TextureOpenGl **texture : {&colorTexture, &depthTexture}) {
        if (*texture) {
            (*texture)->free();
            delete *texture;
            *texture = nullptr;
        }
    }
    if (renderbufferId != 0) {
        glDeleteRenderbuffers(1, &renderbufferId);
        renderbufferId = 0;
    }
    if (framebufferId != 0) {
        glDeleteFramebuffers(1, &framebufferId);
        framebufferId = 0;
        LOG_DEBUG("Freed FBO. name:'%s'", getName().c_str());
    }
    if (graphics().handleErrors()) {
        LOG_ERROR("Could not cleanly free FBO. name:'%s' id:%u, depthBuffer:%u, dimensions:%ux%u, colorTexture:%p, "
                  "depthTexture:%p",
                  getName().c_str(), framebufferId, renderbufferId, width, height, static_cast<void *>(colorTexture),
                  static_cast<void *>(depthTexture));
    }
}

void FboOpenGl::bindTargets() const {
    // Draw and read targets are both set, so pixel reads and copies during the pass also come from
    // this framebuffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebufferId);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferId);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbufferId);
}

void FboOpenGl::bind() {
    PROFILER_BLOCK("FboOpenGl::bind");
    // No check for an entry already on the stack: every bind needs its own unbind.
    bindStack.push_back(this);
    bindTargets();
}

// Only the colour texture's levels are rebuilt: the depth texture is sampled at its
// own size (shadow maps), and rebuilding it every pass would cost a full extra pass.
// The rebuild leaves the texture bindings alone, so a texture a script bound with `gl`
// is still bound after the framebuffer's unbind.
void FboOpenGl::unbind() { unbindTarget(true); }

void FboOpenGl::unbindTarget(bool buildMipLevels) {
    PROFILER_BLOCK("FboOpenGl::unbind");
    // Calls must nest: an unbind pops the newest entry whichever framebuffer it is, and on an
    // empty stack it only logs.
    if (bindStack.empty()) {
        LOG_DEBUG("Can't unbind FBO, stack empty. name:'%s' id:%u, depthBuffer:%u, dimensions:%ux%u, "
                  "colorTexture:%p, depthTexture:%p",
                  getName().c_str(), framebufferId, renderbufferId, width, height, static_cast<void *>(colorTexture),
                  static_cast<void *>(depthTexture));
        return;
    }
    if (colorTexture) {
        if (buildMipLevels) {
            colorTexture->rebuildMipmaps();
        } else {
            colorTexture->markMipLevelsStale();
        }
    }
    popBinding();
}

void FboOpenGl::popBinding() {
    // Precondition: the stack is not empty; callers check it or have just pushed.
    bindStack.pop_back();
    if (!bindStack.empty()) {
        bindStack.back()->bindTargets();
    } else {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
}

// The bind stack is left alone: unbinding would rebuild the mip levels of a picture
// that reading did not change.
void FboOpenGl::readColorPixels(uint8_t *rgba) {
    PROFILER_BLOCK("FboOpenGl::readColorPixels");
    GLint previousFramebuffer = 0;
    // Alignment 1 packs rows with no padding, so `rgba` must hold width x height x 4 bytes: 1920 x
    // 1080 needs 8,294,400.
    GLint previousAlignment = 4;
    // The read binding and pack alignment are saved and put back, so neither the stack's binding
    // nor later reads change.
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebufferId);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previousFramebuffer));
}

void FboOpenGl::start() {
    PROFILER_BLOCK("FboOpenGl::start");
    // The clear hits this framebuffer because bind has just made it the draw target.
    bind();
    graphics().setViewport(0, 0, width, height);
    graphics().clear();
}

void FboOpenGl::end() {
    PROFILER_BLOCK("FboOpenGl::end");
    endPass(true);
}

void FboOpenGl::endWithStaleMipLevels() {
    // Shares the end label, so both kinds of pass add up under one profiler entry.
    PROFILER_BLOCK("FboOpenGl::end");
    endPass(false);
}

void FboOpenGl::endPass(bool buildMipLevels) {
    // Unbinding comes first, so the viewport reset and the clear apply to the target below, not to
    // the finished picture.
    unbindTarget(buildMipLevels);
    graphics().resetViewport();
    graphics().clear();
}

void FboOpenGl::textureBind() {
    PROFILER_BLOCK("FboOpenGl::textureBind");
    // Missing textures are skipped, so before generate nothing is bound.
    if (depthTexture) {
        depthTexture->bind(depthTextureUnit);
    }
    if (colorTexture) {
        colorTexture->bind(colorTextureUnit);
    }
}

void FboOpenGl::textureUnbind() {
    PROFILER_BLOCK("FboOpenGl::textureUnbind");
    // The same units as textureBind, so the two calls pair up.
    if (depthTexture) {
        depthTexture->unbind(depthTextureUnit);
    }
    if (colorTexture) {
        colorTexture->unbind(colorTextureUnit);
    }
}
