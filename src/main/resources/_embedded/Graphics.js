// Compiled-in script library: Graphics.js. Its content arrives with the script engine.
