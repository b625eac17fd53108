// Compiled-in script library: Menu.js. Its content arrives with the script engine.
