// Compiled-in script library: Camera.js. Its content arrives with the script engine.
