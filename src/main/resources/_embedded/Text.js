// Compiled-in script library: Text.js. Its content arrives with the script engine.
