// Loader: the scenes of a demo, the timeline that says when and in which layer each scene is
// shown, and the preparation of every scene before the first frame. Layer texts are zero-padded
// so that text order equals numeric order. Uses Utils and the engine's logger functions.

var Loader = function() {
    this.resourceCount = 0;
    this.resourceUniqueList = {};
    this.scenes = {};
    this.activeScene = void null;
    this.timeline = {};
};

// Enumeration follows insertion order, so a copy built from sorted keys enumerates sorted.
Loader.prototype.sortArray = function(object) {
    var keys = Object.keys(object).sort();
    var sorted = {};
    for (var i = 0; i < keys.length; i++) {
        sorted[keys[i]] = object[keys[i]];
    }
    return sorted;
};

Loader.prototype.getLayerString = function(layer) {
    if (typeof layer === "number" && layer === layer) {
        var clamped = Utils.clampRange(layer, 0, 99999);
        if (clamped !== layer) {
            loggerWarning("Invalid layer '" + layer + "'. Clamped to '" + clamped + "'");
        }
        return ("000000" + clamped).slice(-6);
    }
    if (Utils.isString(layer)) {
        return layer;
    }
    loggerWarning("Invalid layer '" + layer + "'");
    return void null;
};

Loader.prototype.addSceneToTimeline = function(entries) {
    var list = Utils.isArray(entries) ? entries : [entries];
    for (var i = 0; i < list.length; i++) {
        var entry = list[i];
        if (entry.layer === void null) {
            entry.layer = 1;
        }
        entry.layer = this.getLayerString(entry.layer);
        if (entry.start === void null) {
            entry.start = 0;
        }
        if (this.timeline[entry.layer] === void null) {
            this.timeline[entry.layer] = [];
        }
        this.timeline[entry.layer].push(entry);
    }
    this.timeline = this.sortArray(this.timeline);
};

Loader.prototype.processAnimation = function() {
    var name;
    if (Utils.isEmptyObject(this.timeline)) {
        loggerTrace("No timeline defined, adding default timeline");
        for (name in this.scenes) {
            this.addSceneToTimeline({"scene": name});
        }
    }
    for (name in this.scenes) {
        loggerDebug("Processing animations for scene '" + name + "'");
        this.scenes[name].processAnimation();
    }
};

Loader.prototype.deinitAnimation = function() {
    for (var name in this.scenes) {
        this.scenes[name].deinitAnimation();
    }
};
