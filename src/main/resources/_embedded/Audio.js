// Compiled-in script library: Audio.js. Its content arrives with the script engine.
