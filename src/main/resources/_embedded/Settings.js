// Compiled-in script library: Settings.js. Its content arrives with the script engine.
