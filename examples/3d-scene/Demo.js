// A 3D scene on the engine's script library: a textured cube lit by one light, and a
// camera that the sync track "camera:x" moves past it, for the 8 seconds script.json gives.
Demo.prototype.init = function() {
    // The track "camera:x": read from sync/sync_camera:x.track, or live from the GNU
    // Rocket editor in tool mode.
    Sync.addSync([{"name": "camera:x", "type": "rocket"}]);

    this.loader.setScene("main", {"useFbo": false});

    this.loader.addAnimation([
        // The camera: a field of view of 0.8 radians, x from the track (a value that is
        // code is run every frame), 2 units up and 6 in front, looking at the origin.
        {"layer": 1, "start": 0, "duration": 8, "camera": "eye",
         "perspective": [{"fov": 0.8, "near": 0.1, "far": 100}],
         "position": [{"x": "{ return Sync.getSyncValue('camera:x'); }", "y": 2, "z": 6}],
         "target": [{"x": 0, "y": 0, "z": 0}]},

        // Light 0, switched on: sunlight shining down from the right, above and in
        // front, with a dim bluish ambient light for the sides it does not reach.
        {"layer": 1, "start": 0, "duration": 8, "light": {"index": 0, "action": "begin"},
         "lightType": Light.type.DIRECTIONAL,
         "direction": [{"x": -1, "y": -2, "z": -1.5}],
         "ambientColor": [{"r": 70, "g": 70, "b": 80}],
         "diffuseColor": [{"r": 255, "g": 245, "b": 225}],
         "specularColor": [{"r": 90, "g": 90, "b": 90}]},

        // The cube, in a later layer than the camera and the light, drawn by the
        // engine's default shader: its texture, lit.
        {"layer": 2, "start": 0, "duration": 8, "object": "cube.obj"}
    ]);
};
