// Compiled-in script library: Light.js. Its content arrives with the script engine.
