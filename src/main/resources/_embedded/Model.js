// Model: a script object over one loaded 3D model. Placement goes on the matrix stack through
// the object functions; camera name, frame rate and the depth clear are kept here and handed
// over when the model is drawn.

var Model = function() {
    this.ptr = void null;
    this.filename = void null;
    this.fps = 0;
    this.clearDepthBuffer = true;
};

Model.prototype.load = function(filename) {
    var model = loadObject(filename);
    this.filename = filename;
    this.ptr = model.ptr;
    return this;
};

Model.prototype.setCameraName = function(cameraName) {
    this.cameraName = cameraName;
};

Model.prototype.setFps = function(fps) {
    this.fps = fps;
};

Model.prototype.setClearDepthBuffer = function(clearDepthBuffer) {
    this.clearDepthBuffer = clearDepthBuffer;
};

Model.prototype.setPosition = function(x, y, z) {
    setObjectPosition(this.ptr, x, y, z);
};

Model.prototype.setPivot = function(x, y, z) {
    setObjectPivot(this.ptr, x, y, z);
};

Model.prototype.setRotation = function(degreesX, degreesY, degreesZ, x, y, z) {
    setObjectRotation(this.ptr, degreesX, degreesY, degreesZ, x, y, z);
};

Model.prototype.setScale = function(x, y, z) {
    setObjectScale(this.ptr, x, y, z);
};

Model.prototype.setNodePosition = function(node, x, y, z) {
    setObjectNodePosition(this.ptr, node, x, y, z);
};

Model.prototype.setNodeRotation = function(node, degreesX, degreesY, degreesZ, x, y, z) {
    setObjectNodeRotation(this.ptr, node, degreesX, degreesY, degreesZ, x, y, z);
};

Model.prototype.setNodeScale = function(node, x, y, z) {
    setObjectNodeScale(this.ptr, node, x, y, z);
};

// Script colours run from 0 to 255; the engine's object colour from 0 to 1.
Model.prototype.setColor = function(r, g, b, a) {
    setObjectColor(this.ptr, r / 255, g / 255, b / 255, a / 255);
};

Model.prototype.draw = function() {
    drawObject(this.ptr, this.cameraName, this.fps, this.clearDepthBuffer === true ? 1 : 0);
};

Model.prototype.setLighting = function() {
    loggerDebug("useObjectLighting not implemented");
};

Model.prototype.setSimpleColors = function() {
    loggerDebug("useSimpleColors not implemented");
};

Model.prototype.setCamera = function() {
    loggerDebug("useObjectCamera not implemented");
};
