// Compiled-in script library: Sync.js. Its content arrives with the script engine.
