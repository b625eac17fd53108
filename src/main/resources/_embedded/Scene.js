// Compiled-in script library: Scene.js. Its content arrives with the script engine.
