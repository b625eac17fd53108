// The example demo. The engine evaluates this file after "var Demo = function() {}"
// and then Effect.init("Demo"); every frame it calls Effect.run("Demo"), which draws
// into the engine's main output framebuffer. script.json beside this file sets the
// title, the length and the colour every frame starts from ("graphics.clearColor").

Demo.prototype.init = function() {
};

// With postInit and run of its own the demo drives its frames itself instead of
// handing them to the library's scene loader and player.
Demo.prototype.postInit = function() {
};

Demo.prototype.run = function() {
};

Demo.prototype.deinit = function() {
};
