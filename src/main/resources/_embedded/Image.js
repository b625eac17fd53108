// Image: a script object over one textured quad of the engine (an image file, a video frame,
// a framebuffer texture or the music spectrum). Each method forwards to the quad's global
// function with the quad pointer first and returns the wrapper, so calls chain.

var Image = function() {
    this.ptr = void null;
    this.id = void null;
    this.filename = void null;
    this.width = void null;
    this.height = void null;
};

Image.prototype.load = function(filename) {
    var image = imageLoadImage(filename);
    this.ptr = image.ptr;
    this.id = image.id;
    this.width = image.width;
    this.height = image.height;
    this.filename = filename;
    return this;
};

Image.prototype.setPerspective2d = function(flag) {
    setTexturePerspective3d(this.ptr, flag === true ? 0 : 1);
    return this;
};

Image.prototype.setUnitTexture = function(index, texturePtr) {
    setTextureUnitTexture(this.ptr, index, texturePtr);
    return this;
};

Image.prototype.setRotation = function(degreesX, degreesY, degreesZ, x, y, z) {
    setTextureRotation(this.ptr, degreesX, degreesY, degreesZ, x, y, z);
    return this;
};

Image.prototype.setScale = function(x, y, z) {
    setTextureScale(this.ptr, x, y, z);
    return this;
};

Image.prototype.setPosition = function(x, y, z) {
    setTexturePosition(this.ptr, x, y, z);
    return this;
};

Image.prototype.setCenterAlignment = function(align) {
    setTextureCenterAlignment(this.ptr, align);
    return this;
};

Image.prototype.setColor = function(r, g, b, a) {
    setTextureColor(this.ptr, r, g, b, a);
    return this;
};

Image.prototype.setSizeToScreenSize = function() {
    setTextureSizeToScreenSize(this.ptr);
    return this;
};

Image.prototype.draw = function() {
    drawTexture(this.ptr);
    return this;
};

// Kept so that old definitions with blending, canvas, uv or pivot keys still run.
Image.prototype.setBlendFunc = function() {
    loggerWarning("setBlendFunc not implemented");
    return this;
};

Image.prototype.setCanvasDimensions = function() {
    loggerWarning("setCanvasDimensions not implemented");
    return this;
};

Image.prototype.setUvDimensions = function() {
    loggerWarning("setTextureUvDimensions not implemented");
    return this;
};

Image.prototype.setPivot = function() {
    loggerWarning("setTexturePivot not implemented");
    return this;
};

Image.prototype.setDefaults = function() {
    return this;
};
