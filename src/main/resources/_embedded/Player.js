// Player: draws the active entries of a loader's timeline at the current demo time. It keeps no
// state between frames. Finished HTTP requests are delivered here, once per drawn frame.

var Player = function() {
};

Player.prototype.drawAnimation = function(loader) {
    processFutures();
    var time = new Timer().getTimeInSeconds();
    for (var layer in loader.timeline) {
        var entries = loader.timeline[layer];
        for (var i = 0; i < entries.length; i++) {
            var entry = entries[i];
            var start = Utils.evaluateVariable(entry, entry.start);
            var duration = Utils.evaluateVariable(entry, entry.duration);
            if (time < start || (duration !== void null && time >= start + duration)) {
                continue;
            }
            var scene = loader.scenes[Utils.evaluateVariable(entry, entry.scene)];
            var sceneTime = time;
            if (entry.time !== void null) {
                sceneTime = Utils.evaluateVariable(entry, entry.time);
            }
            // Scene time starts at 0 when the entry starts.
            this.drawSceneAnimation(scene, sceneTime - start);
        }
    }
};
