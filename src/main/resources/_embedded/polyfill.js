// Compiled-in script library: polyfill.js. Its content arrives with the script engine.
