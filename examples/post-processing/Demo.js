// A 3D scene with a shadow, post-processed: a pillar on a plate, lit by a spot light that
// casts shadows and seen by a camera that the sync track "camera:x" moves. The scene is
// drawn into its own framebuffer, and a Shadertoy pass puts that picture on the screen.
Demo.prototype.init = function() {
    Sync.addSync([{"name": "camera:x", "type": "rocket"}]);

    // The program "Default" with its shadow lookup on.
    var shadowed = {"name": ["_embedded/default.vs", "_embedded/default.fs"], "programName": "Default",
                    "variable": [{"name": "drawShadows", "type": "int", "value": [1]},
                                 {"name": "shadow10", "type": "int", "value": [10]}]};

    // 1. The scene "main", drawn into its own framebuffer "mainSceneFbo" (setScene's
    //    default): the camera and the light, then the model with the shadow lookup.
    this.loader.setScene("main");
    this.loader.addAnimation([
        {"layer": 1, "start": 0, "duration": 8, "camera": "eye",
         "perspective": [{"fov": 0.8, "near": 0.1, "far": 100}],
         "position": [{"x": "{ return Sync.getSyncValue('camera:x'); }", "y": 5, "z": 8}],
         "target": [{"x": 0, "y": 0.5, "z": 0}]},

        // Light 0: a spot light above and to the right, looking at the origin.
        {"layer": 1, "start": 0, "duration": 8, "light": {"index": 0, "action": "begin"},
         "lightType": Light.type.SPOT, "generateShadowMap": true,
         "position": [{"x": 4, "y": 7, "z": 1}],
         "direction": [{"x": -4, "y": -7, "z": -1}],
         "ambientColor": [{"r": 60, "g": 60, "b": 70}],
         "diffuseColor": [{"r": 255, "g": 240, "b": 220}],
         "specularColor": [{"r": 40, "g": 40, "b": 40}]},

        {"layer": 2, "start": 0, "duration": 8, "object": "pillar.obj", "shader": shadowed}
    ]);

    // 2. The scene "casters": the same model, outside every framebuffer, after "main".
    //    The shadow map gets only what is drawn outside the demo's framebuffers, and
    //    unbinding a framebuffer clears what is bound again: in the shadow pass, the
    //    shadow map. In the picture, the post-processing pass covers this drawing.
    this.loader.setScene("casters", {"useFbo": false});
    this.loader.addAnimation([
        {"layer": 1, "start": 0, "duration": 8, "object": "pillar.obj"}
    ]);

    // 3. The scene "post": the framebuffer's picture, stretched over the screen and drawn
    //    through post.fs, whose iChannel0 is that picture.
    this.loader.setScene("post", {"useFbo": false});
    this.loader.addAnimation([
        {"layer": 1, "start": 0, "duration": 8, "fbo": {"name": "mainSceneFbo", "action": "draw"},
         "shader": {"name": ["_embedded/default.vs", "post.fs"], "programName": "post"}}
    ]);

    // The scenes are drawn in the order of their timeline layers.
    this.loader.addSceneToTimeline([
        {"scene": "main", "layer": 1},
        {"scene": "casters", "layer": 2},
        {"scene": "post", "layer": 3}
    ]);
};
