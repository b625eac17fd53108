// Compiled-in script library: Loader.js. Its content arrives with the script engine.
