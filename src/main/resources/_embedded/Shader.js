// Compiled-in script library: Shader.js. Its content arrives with the script engine.
