// Compiled-in script library: Input.js. Its content arrives with the script engine.
