// Compiled-in script library: Video.js. Its content arrives with the script engine.
