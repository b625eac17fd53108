// A framebuffer of the demo's own, bound around the library's scene drawing, in the real
// player: where the demo's clear and draw after the scene land when the framebuffer was
// deleted before the scene, inside it (by a definition's runFunction, between the
// scene's saved-state push and pop) or not at all, in the main pass and in a shadow
// capture. A deleted framebuffer leaves null bound, which is the pass's target: the
// main output, or the shadow map while it is captured.
#include "support/PlayerTestSupport.h"

#include "graphics/FboOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Shadow.h"

namespace {

// The demo binds a framebuffer of its own (a colour renderbuffer of the canvas's size),
// lets `mode` say whether it is deleted before the scene or in it, draws the scene, then
// clears and draws red over the whole target without binding a framebuffer. Each pass
// records getError and the draw framebuffer getParameter answers ("null" or
// "framebuffer").
const char *const DEMO = R"(
var mode = 'kept';
var seen = [];
var own = null;
function compile(type, source) {
    var s = gl.createShader(type);
    gl.shaderSource(s, '#version 330 core\n' + source);
    gl.compileShader(s);
    return s;
}
var red = gl.createProgram();
gl.attachShader(red, compile(gl.VERTEX_SHADER,
    'layout(location = 0) in vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
gl.attachShader(red, compile(gl.FRAGMENT_SHADER, 'out vec4 c; void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }'));
gl.linkProgram(red);
var triangle = gl.createVertexArray();
gl.bindVertexArray(triangle);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0);
gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
gl.bindVertexArray(null);
var ownColour = gl.createRenderbuffer();
gl.bindRenderbuffer(gl.RENDERBUFFER, ownColour);
gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, 64, 36);

Demo.prototype.init = function() {
    this.loader.addAnimation({'runFunction': '{ if (mode === "inside") { gl.deleteFramebuffer(own); } }'});
};
Demo.prototype.run = function() {
    own = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, own);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, ownColour);
    if (mode === 'before') {
        gl.deleteFramebuffer(own);
    }
    this.player.drawAnimation(this.loader);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.useProgram(red);
    gl.bindVertexArray(triangle);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    var bound = gl.getParameter(gl.DRAW_FRAMEBUFFER_BINDING);
    seen.push(gl.getError() + ' ' + (bound === null ? 'null' : bound === own ? 'own' : 'other'));
    gl.bindVertexArray(null);
    gl.useProgram(null);
    if (mode === 'kept') {
        gl.bindFramebuffer(gl.FRAMEBUFFER, null);
        gl.deleteFramebuffer(own);
    }
};
)";

const Rgba RED{255, 0, 0, 255};
const Rgba CLEARED{0, 0, 0, 0};

Rgba centreOf(const Fbo *fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<const FboOpenGl *>(fbo)->getFramebufferId());
    const Rgba pixel = GlTestWindow::readPixel(static_cast<int>(fbo->getWidth() / 2),
                                               static_cast<int>(fbo->getHeight() / 2));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixel;
}

class WebGlFramebufferInScene : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        TinyProject project;
        project.length = 10.0;
        project.demo = DEMO;
        writeTinyProject(scratch->path(), project);
        startPaused();
        output = MemoryManager<Fbo>::getInstance().getResource("mainOutputFbo", false);
        ASSERT_NE(output, nullptr);
    }

    // One frame drawn in `mode`; what its passes recorded.
    static std::string drawIn(const std::string &mode) {
        scriptValue("mode = '" + mode + "'; seen = [];");
        player().forceRedraw();
        player().mainScreenDraw();
        return scriptValue("seen.join()");
    }

    Fbo *output = nullptr;
};

TEST_F(WebGlFramebufferInScene, ADeletedFramebufferLeavesTheDrawAfterTheSceneToThePassesTarget) {
    // Deleted before the scene: null is bound when the scene's state is saved.
    EXPECT_EQ(drawIn("before"), "0 null");
    EXPECT_EQ(centreOf(output), RED);

    // Deleted inside the scene: the scene's saved state named it.
    EXPECT_EQ(drawIn("inside"), "0 null");
    EXPECT_EQ(centreOf(output), RED);

    // Not deleted: the scene gives it back, and the draw goes into it, not the output.
    EXPECT_EQ(drawIn("kept"), "0 own");
    EXPECT_EQ(centreOf(output), CLEARED);
}

TEST_F(WebGlFramebufferInScene, InAShadowCaptureTheDeletedFramebufferLeavesTheShadowMapBound) {
    Light &light = LightManager::getInstance().getLight(0);
    light.setType(LIGHT_TYPE_SPOT);
    light.setPosition(0, 10, 0);
    light.setDirection(0, -1, -1);
    light.setGenerateShadowMap(true);
    LightManager::getInstance().setActiveLightCount(1);
    const Fbo *map = player().getShadow()->getFbo();
    ASSERT_NE(map, nullptr);

    // The capture, then the main pass.
    EXPECT_EQ(drawIn("inside"), "0 null,0 null");
    EXPECT_EQ(centreOf(map), RED);
    EXPECT_EQ(centreOf(output), RED);
}

}  // namespace
