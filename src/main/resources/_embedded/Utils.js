// Compiled-in script library: Utils.js. Its content arrives with the script engine.
