// The example demo. The engine evaluates this file after "var Demo = function() {}"
// and then Effect.init("Demo"); every frame it calls Effect.run("Demo"), which draws
// into the engine's main output framebuffer (the canvas of "script.json", shown
// letterboxed in the window). script.json beside this file sets the title, the length
// and the colour every frame starts from ("graphics.clearColor").
//
// The scene: a slowly turning field of light drawn by one fragment shader through
// the WebGL-style context `gl` that the engine creates for every demo. It pulses with
// the music ("music.ogg", named by script.json, which also gives the demo its length
// and drives the clock): the engine's spectrum of the music is the image "fft0", a
// 256 x 16 float texture whose top row is the newest; the shader reads it for the
// bars along the bottom and for the glow.
//
// The music was made with sox: sixteen plucked notes of half a second (A2 E3 A3 C4 E4
// C4 A3 E3 F2 C3 F3 A3 C4 A3 F3 C3) over a falling-sine kick on every note, mixed and
// encoded with "sox mix.wav -C 1 music.ogg".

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
    "uniform sampler2D spectrum;",
    "// The newest spectrum row; the first half of its columns runs from 0 Hz up.",
    "float level(float x) {",
    "    return texture(spectrum, vec2(x * 0.5, 1.0 - 0.5 / 16.0)).r;",
    "}",
    "void main() {",
    "    vec2 p = uv * vec2(aspectRatio, 1.0) * zoom;",
    "    float v = sin(p.x + time) + sin(p.y * 1.3 - time * 0.7)",
    "            + sin(length(p + vec2(sin(time * 0.3), cos(time * 0.4)) * 2.0) * 2.0 - time);",
    "    vec3 colour = 0.45 + 0.35 * cos(vec3(0.0, 0.6, 1.2) + hue + v * 1.2 + time * 0.2);",
    "    float bass = level(0.01);",
    "    colour *= 0.6 + 1.6 * bass;",
    "    float x = uv.x * 0.5 + 0.5;",
    "    float bar = level(pow(floor(x * 64.0) / 64.0, 2.0));",
    "    float height = uv.y * 0.5 + 0.5;",
    "    if (height < bar * 0.6) {",
    "        colour = mix(colour, vec3(1.0, 0.8, 0.3), 0.8);",
    "    }",
    "    fragColor = vec4((colour * vec3(0.5, 0.7, 1.0) + flash * 0.35) * fade, 1.0);",
    "}"
].join("\n");

var SPECTRUM_UNIT = 5;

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

// The pedestal scene: a model lit by a spot light that casts shadows, drawn over the
// plasma through the engine's model, camera, light and uniform functions. The player
// draws every frame once more from the light into its shadow map before the frame
// itself, with the light's camera active: the scene draws the same in both passes, and
// the camera is set once, here, so that it is the eye's camera that keeps it.
var SCENE_MODEL = "models/pedestal.obj";

function initScene(demo) {
    demo.pedestal = loadObject(SCENE_MODEL);
    setCameraPerspective(0.8, Settings.demo.graphics.aspectRatio, 0.1, 100);
    setCameraPosition(3.5, 5, 8.5);
    setCameraLookAt(0, 0.5, 0);
    setCameraUpVector(0, 1, 0);
    lightSetType(0, 3);
    lightSetPosition(0, -4, 7, -3);
    lightSetDirection(0, 4, -7, 3);
    lightSetAmbientColor(0, 64, 64, 77, 255);
    lightSetDiffuseColor(0, 255, 240, 215, 255);
    lightSetGenerateShadowMap(0, 1);
    lightSetOn(0);
}

function drawScene(demo) {
    if (!demo.pedestal.ptr) {
        return;
    }
    setPerspective3d(1);
    activateShaderProgram("Default");
    glUniformi(getUniformLocation("drawShadows"), 1);
    glUniformi(getUniformLocation("shadow10"), 10);
    drawObject(demo.pedestal.ptr);
    disableShaderProgram(getShaderProgramFromMemory("Default").ptr);
    setPerspective3d(0);
}

// A short looping video (videos/pattern.ogv, 320 x 180) from the first second on:
// videoDraw brings the frame of the demo time into the video's texture, and its quad
// is drawn below the title.
var EXAMPLE_VIDEO = "videos/pattern.ogv";

function initVideo(demo) {
    demo.video = videoLoad(EXAMPLE_VIDEO);
    if (demo.video.ptr) {
        videoSetStartTime(demo.video.ptr, 1.0);
        videoSetLoop(demo.video.ptr, 1);
        videoPlay(demo.video.ptr);
    }
}

function drawVideo(demo) {
    if (!demo.video.ptr) {
        return;
    }
    videoDraw(demo.video.ptr);
    if (typeof drawTexture === "function") {
        setTexturePosition(demo.video.ptr, 0, -300, 0);
        drawTexture(demo.video.ptr);
    }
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
    this.spectrumLocation = gl.getUniformLocation(this.program, "spectrum");
    // The texture object's "id" is the texture's OpenGL name.
    this.spectrum = { _id: imageLoadImage("fft0").id };
    initScene(this);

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
    initVideo(this);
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
    // In 2D the depth test is off, so the plasma leaves the depth (and the shadow map) alone.
    setPerspective3d(0);
    gl.useProgram(this.program);
    gl.uniform1f(this.timeLocation, time);
    gl.uniform1f(this.aspectRatioLocation, Settings.demo.graphics.aspectRatio);
    gl.uniform1f(this.fadeLocation, fade);
    setSyncUniforms(this);
    // A unit of its own: the engine keeps its default texture on the first units.
    gl.activeTexture(gl.TEXTURE0 + SPECTRUM_UNIT);
    gl.bindTexture(gl.TEXTURE_2D, this.spectrum);
    gl.activeTexture(gl.TEXTURE0);
    gl.uniform1i(this.spectrumLocation, SPECTRUM_UNIT);
    gl.bindVertexArray(this.vertexArray);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
    gl.useProgram(null);
    drawScene(this);
    drawVideo(this);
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
