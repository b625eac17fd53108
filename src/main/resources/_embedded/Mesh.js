// Compiled-in script library: Mesh.js. Its content arrives with the script engine.
