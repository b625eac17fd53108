// Compiled-in script library: Fbo.js. Its content arrives with the script engine.
