// Compiled-in script library: Player.js. Its content arrives with the script engine.
