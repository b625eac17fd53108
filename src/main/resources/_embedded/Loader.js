// Loader: the scenes of a demo, the timeline that says when and in which layer each scene is
// shown, the resources announced for the loading bar, and the preparation of every scene before
// the first frame. Layer texts are zero-padded so that text order equals numeric order.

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
        Utils.rememberDemoCallSite(entry);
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

// A new scene draws, unless told otherwise, into its own framebuffer: bound below every layer
// it uses and unbound above them. Settings of a scene that exists already are not applied.
Loader.prototype.setScene = function(name, settings) {
    if (this.scenes[name] === void null) {
        var scene = new Scene(name, this);
        Utils.rememberDemoCallSite(scene);
        this.scenes[name] = scene;
        var useFbo = true;
        if (settings !== void null && settings !== null) {
            if (settings.useFbo !== void null) {
                useFbo = settings.useFbo;
            }
            if (settings.initFunction !== void null) {
                scene.initFunction = settings.initFunction;
            }
        }
        if (useFbo === true) {
            scene.addAnimation([
                {"start": 0, "duration": 9999, "layer": 0, "fbo": Utils.deepCopyJson(scene.fboStart)},
                {"start": 0, "duration": 9999, "layer": 99999, "fbo": Utils.deepCopyJson(scene.fboEnd)}
            ]);
        }
    }
    this.activeScene = this.scenes[name];
};

Loader.prototype.addAnimation = function(definitions) {
    if (this.activeScene === void null) {
        if (this.scenes["Default"] === void null) {
            this.scenes["Default"] = new Scene("Default", this);
        }
        this.activeScene = this.scenes["Default"];
    }
    this.activeScene.addAnimation(definitions);
};

// Each resource name counts once towards the loading bar.
Loader.prototype.addNotifyResource = function(name) {
    if (name === void null || this.resourceUniqueList.hasOwnProperty(name)) {
        return false;
    }
    this.resourceCount++;
    this.resourceUniqueList[name] = false;
    setResourceCount(1);
    return true;
};

Loader.prototype.notifyResourceLoaded = function(name) {
    if (name === void null || this.resourceUniqueList[name] !== false ||
            !this.resourceUniqueList.hasOwnProperty(name)) {
        return false;
    }
    this.resourceUniqueList[name] = true;
    notifyResourceLoaded();
    return true;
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
