// The registry through which the engine starts, draws and stops a demo: the engine evaluates
// Effect.init("Demo") after loading "Demo.js", Effect.run("Demo") every frame and
// Effect.deinit("Demo") before freeing it. Whatever the demo leaves out, Loader and Player supply.

var Effect = {};

// An array object used as a map from effect name to instance.
Effect.effects = [];

Effect.init = function(effectName) {
    // Indirect eval: the name is resolved in the global scope, never among this function's locals.
    var globalEval = eval;
    var effect = globalEval("new " + effectName);
    if (effect.loader === void null) {
        effect.loader = new Loader();
    }
    if (effect.player === void null) {
        effect.player = new Player();
    }
    Effect.effects[effectName] = effect;
    if (effect.init !== void null) {
        effect.init();
    }
    if (effect.postInit !== void null) {
        effect.postInit();
    } else {
        effect.loader.processAnimation();
    }
};

Effect.run = function(effectName) {
    var effect = Effect.effects[effectName];
    if (effect.run !== void null) {
        effect.run();
    } else {
        effect.player.drawAnimation(effect.loader);
    }
};

Effect.deinit = function(effectName) {
    var effect = Effect.effects[effectName];
    if (effect.deinit !== void null) {
        effect.deinit();
    } else {
        effect.loader.deinitAnimation();
    }
    delete Effect.effects[effectName];
};
