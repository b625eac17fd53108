// The example demo, built on the script library: the demo only describes its scene in
// init, as animation definitions with keyframes, and the library's Loader prepares
// them and its Player draws them every frame, timed to the music ("music.ogg", named by
// script.json, which also gives the length and the colour every frame starts from).
//
// What it shows, in drawing order (layers):
// 1. a slowly turning field of light drawn by a shader program from shaders/, pulsing
//    with the music: the engine's spectrum of the music is the image "fft0", a 256 x 16
//    float texture whose top row is the newest, read for the glow and for the bars along
//    the bottom. It is a chain of two shader passes (the field, then a bloom over it)
//    drawn into framebuffers and shown from the last one;
// 2. a model on a pedestal lit by a spot light that casts shadows;
// 3. a white flash on every beat, an image whose colour follows a sync pattern, and a
//    short looping Ogg Theora video (videos/pattern.ogv, made with ffmpeg from a test
//    pattern) from the first second on;
// 4. the title and a credits line in DejaVu Sans, fading in and out.
//
// Sync: the patterns "beat" (every half second at 120 beats per minute) and "bar" drive
// the flash and the bloom; the GNU Rocket tracks in sync/ (edit them live with the
// editor in tool mode) drive the field's zoom, hue and flash. Without the track files
// every track reads 0, so each value has a resting point.
//
// Cost: the example plays on a software renderer too (Mesa's llvmpipe, on a machine
// without a GPU), where every pixel of every full-screen pass costs processor time.
// script.json sets "defaultFboTextureFilter" to 1 (LINEAR): the field's framebuffers are
// shown at their own size, so they need no mip levels, which the default filter would
// build again each time a pass into them ends. The bloom reads twelve points around each
// pixel. The spot light's shadow pass draws the whole demo once more every frame, the
// field included, so each full-screen pass here is paid twice.
//
// The music was made with sox: sixteen plucked notes of half a second (A2 E3 A3 C4 E4
// C4 A3 E3 F2 C3 F3 A3 C4 A3 F3 C3) over a falling-sine kick on every note, mixed and
// encoded with "sox mix.wav -C 1 music.ogg".

var SPECTRUM_UNIT = 5;
var PREVIOUS_PASS_UNIT = 6;
var TITLE_FONT = "DejaVuSans.ttf";
var SCENE_MODEL = "models/pedestal.obj";
// Definitions without times would chain one after another: each of these gives its own,
// lasting past the end of the demo.
var FOREVER = 9999;

// Demo time at which everything fades: in over the first second, out over the last.
function demoFade() {
    var time = getSceneTimeFromStart();
    var length = Settings.demo.length;
    return interpolateSmoothStep(Math.min(time, length - time), 0.0, 1.0);
}

// A track's value, or its resting point while the track reads 0.
function trackOr(name, rest) {
    var value = Sync.getSyncValue(name);
    return value === 0 ? rest : value;
}

// One triangle larger than the screen covers every pixel of the target.
var fullScreen = {};

function initFullScreen() {
    fullScreen.vertexArray = gl.createVertexArray();
    gl.bindVertexArray(fullScreen.vertexArray);
    fullScreen.buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, fullScreen.buffer);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 3, -1, -1, 3]), gl.STATIC_DRAW);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    gl.bindVertexArray(null);
    // The texture object's "id" is the texture's OpenGL name.
    fullScreen.spectrum = {_id: imageLoadImage("fft0").id};
}

function bindTexture(unit, texture) {
    gl.activeTexture(gl.TEXTURE0 + unit);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.activeTexture(gl.TEXTURE0);
}

// Draws one pass of the field with the program that its definition bound. In 2D the
// depth test is off, so the field leaves the depth (and the shadow map) alone.
function drawFieldPass(animation) {
    setPerspective3d(0);
    bindTexture(SPECTRUM_UNIT, fullScreen.spectrum);
    if (animation.shader.programName === "glow") {
        // Asked once: every image load makes a new quad.
        if (fullScreen.previousPass === undefined) {
            fullScreen.previousPass = {_id: imageLoadImage("field_pass_0.color.fbo").id};
        }
        bindTexture(PREVIOUS_PASS_UNIT, fullScreen.previousPass);
    }
    gl.bindVertexArray(fullScreen.vertexArray);
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
}

var FIELD_SHADER = {
    "name": ["shaders/plasma.vs", "shaders/plasma.fs"],
    "programName": "plasma",
    "variable": [
        {"name": "aspectRatio", "value": "{ return [Settings.demo.graphics.aspectRatio]; }"},
        {"name": "fade", "value": "{ return [demoFade()]; }"},
        {"name": "zoom", "value": "{ return [trackOr('plasma:zoom', 3.0)]; }"},
        {"name": "hue", "value": "{ return [trackOr('plasma:hue', 0.0)]; }"},
        {"name": "flash", "value": "{ return [trackOr('plasma:flash', 0.0)]; }"},
        {"name": "spectrum", "type": "int", "value": [SPECTRUM_UNIT]}
    ]
};

var GLOW_SHADER = {
    "name": ["shaders/plasma.vs", "shaders/glow.fs"],
    "programName": "glow",
    "variable": [
        {"name": "previousPass", "type": "int", "value": [PREVIOUS_PASS_UNIT]},
        {"name": "pulse", "value": "{ return [animation.sync.progress > 0 ? 1.0 - animation.sync.progress : 0.0]; }"}
    ]
};

function fieldDefinitions() {
    // Each pass draws into its own framebuffer ("field_pass_0", then "field"); the last
    // one is then shown over the whole canvas.
    return [
        {"layer": 1, "start": 0, "duration": FOREVER, "shader": [FIELD_SHADER, GLOW_SHADER],
            "passToFbo": {"name": "field"},
            "sync": {"name": "bar"}, "runFunction": "{ drawFieldPass(animation); }"},
        {"layer": 1, "start": 0, "duration": FOREVER, "fbo": {"name": "field", "action": "draw"}}
    ];
}

// The pedestal: drawn through the engine's default program with its shadow lookup on.
// The player draws every frame once more from the light into its shadow map, with the
// light's camera active, so the camera is set once, in init, and never from a
// definition: the eye's camera keeps it.
function modelDefinition() {
    return {
        "layer": 2, "start": 0, "duration": FOREVER, "object": SCENE_MODEL,
        "shader": {
            "name": ["_embedded/default.vs", "_embedded/default.fs"], "programName": "Default",
            "variable": [
                {"name": "drawShadows", "type": "int", "value": [1]},
                {"name": "shadow10", "type": "int", "value": [10]}
            ]
        },
        // The model turns a quarter round over the demo.
        "angle": [{"degreesY": 0, "x": 0, "y": 1, "z": 0, "start": 0, "duration": 0},
                  {"degreesY": 90, "start": 0, "duration": 8}]
    };
}

function initCameraAndLight() {
    var camera = new Camera();
    camera.setPerspective(0.8, Settings.demo.graphics.aspectRatio, 0.1, 100);
    camera.setPosition(3.5, 5, 8.5);
    camera.setLookAt(0, 0.5, 0);
    camera.setUpVector(0, 1, 0);
    var light = new Light(0);
    light.setType(Light.type.SPOT);
    light.setPosition(-4, 7, -3);
    light.setDirection(4, -7, 3);
    light.setAmbientColor(64, 64, 77, 255);
    light.setDiffuseColor(255, 240, 215, 255);
    light.setGenerateShadowMap(true);
    light.enable();
}

// A flash over the whole canvas on every beat: with sync, the colour keyframes span the
// definition's whole time and the beat's progress chooses the point within them; between
// beats (progress 0) the first keyframe, transparent, holds.
function flashDefinition() {
    return {
        "layer": 3, "start": 0, "duration": FOREVER, "image": "_embedded/defaultWhite.png",
        "sync": {"name": "beat"},
        "color": [{"a": 0, "start": 0, "duration": 0}, {"a": 60, "start": 0, "duration": 0},
                  {"a": 0, "start": 0, "duration": FOREVER}]
    };
}

// The video plays from the first second, looping, in the lower right corner.
function videoDefinition() {
    var canvas = Settings.demo.graphics;
    var width = canvas.canvasWidth || 1920;
    var height = canvas.canvasHeight || 1080;
    return {
        "layer": 3, "start": 1, "duration": FOREVER,
        "image": {"name": "videos/pattern.ogv", "video": {"loop": 1}},
        "position": [{"x": width * 0.82, "y": height * 0.2}],
        "color": [{"a": 0, "start": 1, "duration": 0}, {"a": 255, "start": 1, "duration": 1}]
    };
}

function titleDefinitions() {
    var canvas = Settings.demo.graphics;
    var width = canvas.canvasWidth || 1920;
    var height = canvas.canvasHeight || 1080;
    var length = Settings.demo.length;
    var fade = [{"a": 0, "start": 0, "duration": 0}, {"a": 255, "start": 0, "duration": 1},
                {"a": 0, "start": length - 1, "duration": 1}];
    return [
        {"layer": 4, "start": 0, "duration": FOREVER, "text": {"string": "Engine example", "name": TITLE_FONT},
            "scale": [{"uniform2d": 2.0}],
            "position": [{"x": width / 2, "y": height * 0.5, "start": 0, "duration": 0},
                         {"y": height * 0.58, "start": 0, "duration": 2}],
            "color": fade},
        {"layer": 4, "start": 1, "duration": FOREVER,
            "text": {"string": "plasma, sync tracks and text", "name": TITLE_FONT},
            "scale": [{"uniform2d": 0.8}],
            "position": [{"x": width / 2, "y": height * 0.42}],
            "color": [{"a": 0, "start": 1, "duration": 0}, {"a": 255, "start": 1, "duration": 1},
                      {"a": 0, "start": length - 1, "duration": 1}]}
    ];
}

Demo.prototype.init = function() {
    Sync.addSync([
        {"name": "beat", "start": 0, "duration": 0.5, "pattern": [{"duration": 0.25}]},
        {"name": "bar", "start": 0, "duration": 2, "pattern": [{"duration": 0.5}]},
        {"name": "plasma:zoom", "type": "rocket"},
        {"name": "plasma:hue", "type": "rocket"},
        {"name": "plasma:flash", "type": "rocket"}
    ]);
    initFullScreen();
    initCameraAndLight();
    this.loader.setScene("main", {"useFbo": false});
    this.loader.addAnimation(fieldDefinitions());
    this.loader.addAnimation(modelDefinition());
    this.loader.addAnimation(flashDefinition());
    this.loader.addAnimation(videoDefinition());
    this.loader.addAnimation(titleDefinitions());
    loggerInfo("Example demo initialised");
};

Demo.prototype.deinit = function() {
    this.loader.deinitAnimation();
    gl.deleteBuffer(fullScreen.buffer);
    gl.deleteVertexArray(fullScreen.vertexArray);
};
