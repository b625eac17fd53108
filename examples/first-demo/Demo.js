// A first demo on the engine's script library: a Shadertoy-style background that pulses
// with the music, a turning logo and a title, for the 8 seconds script.json gives.
Demo.prototype.init = function() {
    // The sync track "glow": read from sync/sync_glow.track, or live from the GNU
    // Rocket editor in tool mode.
    Sync.addSync([{"name": "glow", "type": "rocket"}]);

    // One scene, drawn straight into the demo's picture.
    this.loader.setScene("main", {"useFbo": false});

    this.loader.addAnimation([
        // The background: a white picture as large as the canvas, drawn through the
        // default vertex shader and a Shadertoy fragment shader. The pictures of the
        // list are the shader's iChannel0, iChannel1...: iChannel1 is the spectrum.
        {"layer": 1, "start": 0, "duration": 8,
         "image": ["_embedded/defaultWhite.png", "fft0"],
         "shader": {"name": ["_embedded/default.vs", "background.fs"], "programName": "background",
                    "variable": [{"name": "glowAmount", "value": "{ return [Sync.getSyncValue('glow')]; }"}]}},

        // The logo, 256 x 256 pixels, centred at (960, 700): x to the right and y up
        // from the canvas's bottom left corner. It grows and turns once round.
        {"layer": 2, "start": 0, "duration": 8, "image": "logo.png",
         "position": [{"x": 960, "y": 700}],
         "scale": [{"uniform2d": 1.0, "duration": 0}, {"uniform2d": 1.5, "duration": 8}],
         "angle": [{"degreesZ": 0, "duration": 0}, {"degreesZ": 360, "duration": 8}]},

        // The title below it, fading in over the first two seconds.
        {"layer": 3, "start": 0, "duration": 8,
         "text": {"string": "My first demo", "name": "DejaVuSans.ttf"},
         "position": [{"x": 960, "y": 300}],
         "scale": [{"uniform2d": 2.0}],
         "color": [{"a": 0, "duration": 0}, {"a": 255, "duration": 2}]}
    ]);
};
