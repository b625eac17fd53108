// Camera: a script object over the engine's camera: the active one, and during a shadow
// capture the eye's (default) one, so that the light's camera stays at the light. It holds
// nothing itself.

var Camera = function() {
};

Camera.prototype.setPerspective = function(fov, aspect, near, far) {
    setCameraPerspective(fov, aspect, near, far);
};

Camera.prototype.setPosition = function(x, y, z) {
    setCameraPosition(x, y, z);
};

Camera.prototype.setLookAt = function(x, y, z) {
    setCameraLookAt(x, y, z);
};

Camera.prototype.setUpVector = function(x, y, z) {
    setCameraUpVector(x, y, z);
};

// Kept so that old camera definitions that follow objects still run.
Camera.prototype.setPositionObject = function() {
    loggerDebug("setPositionObject not implemented");
};

Camera.prototype.setTargetObject = function() {
    loggerDebug("setTargetObject not implemented");
};
