// Compiled-in script library: Core.js. Its content arrives with the script engine.
