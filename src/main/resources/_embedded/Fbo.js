// Fbo: a script object over one named framebuffer of the engine, with its colour texture as an
// Image so that a pass can be drawn like any picture. Methods forward with the framebuffer
// pointer first.

var Fbo = function() {
    this.ptr = void null;
    this.name = void null;
    this.color = void null;
};

Fbo.prototype.init = function(name) {
    var fbo = fboInit(name);
    this.name = name;
    this.ptr = fbo.ptr;
    if (fbo.color !== void null && fbo.color.ptr !== void null) {
        this.color = new Image();
        this.color.ptr = fbo.color.ptr;
        this.color.id = fbo.color.id;
    }
    return this;
};

Fbo.prototype.generateFramebuffer = function() {
    return fboGenerateFramebuffer(this.ptr);
};

Fbo.prototype.bind = function() {
    fboBind(this.ptr);
};

Fbo.prototype.unbind = function() {
    fboUnbind(this.ptr);
};

Fbo.prototype.updateViewport = function() {
    fboUpdateViewport(this.ptr);
};

Fbo.prototype.bindTextures = function() {
    fboBindTextures(this.ptr);
};

Fbo.prototype.unbindTextures = function() {
    fboUnbindTextures(this.ptr);
};

Fbo.prototype.setStoreDepth = function(flag) {
    fboStoreDepth(this.ptr, flag === true ? 1 : 0);
};

Fbo.prototype.setDimensions = function(width, height) {
    fboSetDimensions(this.ptr, width, height);
};

Fbo.prototype.setRenderDimensions = function(width, height) {
    fboSetRenderDimensions(this.ptr, width, height);
};
