// Compiled-in script library: Socket.js. Its content arrives with the script engine.
