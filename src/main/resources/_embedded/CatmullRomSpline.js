// Compiled-in script library: CatmullRomSpline.js. Its content arrives with the script engine.
