// The example demo. The engine evaluates this file after "var Demo = function() {}"
// and then Effect.init("Demo"); every frame it calls Effect.run("Demo"), which draws
// into the engine's main output framebuffer (the canvas of "script.json", shown
// letterboxed in the window). script.json beside this file sets the title, the length
// and the colour every frame starts from ("graphics.clearColor").
//
// The scene: a slowly turning field of light drawn by one fragment shader through
// the WebGL-style context `gl` that the engine creates for every demo.

var PLASMA_VERTEX_SHADER = [
    "#version 330 core",
    "layout(location = 0) in vec2 position;",
    "out vec2 uv;",
    "void main() {",
    "    uv = position;",
    "    gl_Position = vec4(position, 0.0, 1.0);",
    "}"
].join("\n");

var PLASMA_FRAGMENT_SHADER = [
    "#version 330 core",
    "in vec2 uv;",
    "out vec4 fragColor;",
    "uniform float time;",
    "uniform float aspectRatio;",
    "uniform float fade;",
    "uniform float zoom;",
    "uniform float hue;",
    "uniform float flash;",
    "void main() {",
    "    vec2 p = uv * vec2(aspectRatio, 1.0) * zoom;",
    "    float v = sin(p.x + time) + sin(p.y * 1.3 - time * 0.7)",
    "            + sin(length(p + vec2(sin(time * 0.3), cos(time * 0.4)) * 2.0) * 2.0 - time);",
    "    vec3 colour = 0.45 + 0.35 * cos(vec3(0.0, 0.6, 1.2) + hue + v * 1.2 + time * 0.2);",
    "    fragColor = vec4((colour * vec3(0.5, 0.7, 1.0) + flash * 0.35) * fade, 1.0);",
    "}"
].join("\n");

function compileShader(type, source) {
    var shader = gl.createShader(type);
    gl.shaderSource(shader, source);
    gl.compileShader(shader);
    if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
        throw new Error("Example shader does not compile: " + gl.getShaderInfoLog(shader));
    }
    return shader;
}

// Sync tracks of the GNU Rocket sync tracker, in sync/ as ".track" files (edit them
// live with the editor in tool mode): the plasma's zoom and hue move with the bars and
// "plasma:flash" pulses on every beat. Without the files every track reads 0, so each
// value has a resting point added.
var SYNC_UNIFORMS = [
    {track: "plasma:zoom", uniform: "zoom", rest: 3.0},
    {track: "plasma:hue", uniform: "hue", rest: 0.0},
    {track: "plasma:flash", uniform: "flash", rest: 0.0}
];

function initSyncTracks(demo) {
    demo.syncUniforms = SYNC_UNIFORMS.map(function(entry) {
        return {
            track: syncEditorGetTrack(entry.track),
            location: gl.getUniformLocation(demo.program, entry.uniform),
            rest: entry.rest
        };
    });
}

function setSyncUniforms(demo) {
    demo.syncUniforms.forEach(function(entry) {
        var value = entry.track.ptr ? syncEditorGetTrackCurrentValue(entry.track.ptr) : 0.0;
        gl.uniform1f(entry.location, value === 0.0 ? entry.rest : value);
    });
}

Demo.prototype.init = function() {
    this.program = gl.createProgram();
    gl.attachShader(this.program, compileShader(gl.VERTEX_SHADER, PLASMA_VERTEX_SHADER));
    gl.attachShader(this.program, compileShader(gl.FRAGMENT_SHADER, PLASMA_FRAGMENT_SHADER));
    gl.linkProgram(this.program);
    if (!gl.getProgramParameter(this.program, gl.LINK_STATUS)) {
        throw new Error("Example program does not link: " + gl.getProgramInfoLog(this.program));
    }
    this.timeLocation = gl.getUniformLocation(this.program, "time");
    this.aspectRatioLocation = gl.getUniformLocation(this.program, "aspectRatio");
    this.fadeLocation = gl.getUniformLocation(this.program, "fade");
    initSyncTracks(this);

    // One triangle larger than the screen covers every pixel of the canvas.
    this.vertexArray = gl.createVertexArray();
    gl.bindVertexArray(this.vertexArray);
    this.vertexBuffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, this.vertexBuffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindVertexArray(null);
    initTitleText();
    loggerInfo("Example demo initialised");
};

// With postInit and run of its own the demo drives its frames itself instead of
// handing them to the library's scene loader and player.
Demo.prototype.postInit = function() {
};

Demo.prototype.run = function() {
    // Demo time in seconds: it follows pauses and seeks (Ctrl+1/2/3 in tool mode).
    var time = getSceneTimeFromStart();
    // Fade in over the first second and out over the last one.
    var length = Settings.demo.length;
    var fade = interpolateSmoothStep(Math.min(time, length - time), 0.0, 1.0);
    gl.useProgram(this.program);
    gl.uniform1f(this.timeLocation, time);
    gl.uniform1f(this.aspectRatioLocation, Settings.demo.graphics.aspectRatio);
    gl.uniform1f(this.fadeLocation, fade);
    setSyncUniforms(this);
    gl.bindVertexArray(this.vertexArray);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
    gl.useProgram(null);
    drawTitleText(time, fade);
};

Demo.prototype.deinit = function() {
    gl.deleteBuffer(this.vertexBuffer);
    gl.deleteVertexArray(this.vertexArray);
    gl.deleteProgram(this.program);
};

// Title text: the demo's title and a credits line in DejaVu Sans (DejaVuSans.ttf beside
// this file, with its licence), drawn over the plasma with the engine's text functions.
// They fade with the picture; the title rises slowly into place.
var TITLE_FONT = "DejaVuSans.ttf";

function initTitleText() {
    setTextFont(TITLE_FONT);
}

function drawTextLine(text, x, y, size, alpha) {
    setTextPerspective3d(0);
    setTextRotation(0, 0, 0);
    setTextSize(size, size, 1);
    setTextPosition(x, y, 0);
    setTextColor(255, 255, 255, 255 * alpha);
    setDrawTextString(text);
    drawText();
}

function drawTitleText(time, fade) {
    var canvas = Settings.demo.graphics;
    var width = canvas.canvasWidth || 1920;
    var height = canvas.canvasHeight || 1080;
    var rise = interpolateSmoothStep(Math.min(time / 2.0, 1.0), 0.0, 1.0);
    drawTextLine("Engine example", width / 2, height * (0.5 + 0.08 * rise), 2.0, fade);
    drawTextLine("plasma, sync tracks and text", width / 2, height * 0.42, 0.8, fade * rise);
}
