// Compiled-in script library: Model.js. Its content arrives with the script engine.
