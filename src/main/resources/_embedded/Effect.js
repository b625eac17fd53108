// Compiled-in script library: Effect.js. Its content arrives with the script engine.
