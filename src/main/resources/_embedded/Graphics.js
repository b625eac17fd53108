// Script-side Timer, TransformationMatrix and Graphics singletons over the engine's global
// functions, and the placeholder gl object that start-up replaces with a WebGL2RenderingContext.

var GL_DEPTH_BUFFER_BIT = -1;
var GL_SRC_ALPHA = -1;
var GL_ONE = -1;

// Each class keeps its first instance on its prototype; every later new returns that instance.
var GL = function() {
    if (GL.prototype.singletonInstance) {
        return GL.prototype.singletonInstance;
    }
    GL.prototype.singletonInstance = this;
    this.DEPTH_BUFFER_BIT = GL_DEPTH_BUFFER_BIT;
    this.SRC_ALPHA = GL_SRC_ALPHA;
    this.ONE = GL_ONE;
};

GL.prototype.clear = function() {
    loggerWarning("clear not implemented");
};

var gl = new GL();

var Timer = function() {
    if (Timer.prototype.singletonInstance) {
        return Timer.prototype.singletonInstance;
    }
    Timer.prototype.singletonInstance = this;
};

Timer.prototype.getTimeInSeconds = function() {
    return getSceneTimeFromStart();
};

var TransformationMatrix = function() {
    if (TransformationMatrix.prototype.singletonInstance) {
        return TransformationMatrix.prototype.singletonInstance;
    }
    TransformationMatrix.prototype.singletonInstance = this;
};

TransformationMatrix.prototype.push = function() {
    glPushMatrix();
};

TransformationMatrix.prototype.pop = function() {
    glPopMatrix();
};

var Graphics = function() {
    if (Graphics.prototype.singletonInstance) {
        return Graphics.prototype.singletonInstance;
    }
    Graphics.prototype.singletonInstance = this;
};

Graphics.prototype.pushState = function() {
    glPushAttrib(GL_CURRENT_BIT);
};

Graphics.prototype.popState = function() {
    glPopAttrib();
};

Graphics.prototype.setColor = function(r, g, b, a) {
    glColor4f(r, g, b, a);
};

Graphics.prototype.viewReset = function() {
    loggerDebug("viewReset not implemented");
};

Graphics.prototype.clearDepthBuffer = function() {
    gl.clear(gl.DEPTH_BUFFER_BIT);
};

Graphics.prototype.handleErrors = function() {
    return graphicsHandleErrors();
};
