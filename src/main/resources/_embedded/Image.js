// Compiled-in script library: Image.js. Its content arrives with the script engine.
