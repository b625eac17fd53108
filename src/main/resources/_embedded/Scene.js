// Scene: a named group of animation definitions ordered by layer. Definitions are filed while
// the demo initialises, prepared once before the first frame (resources loaded, type decided,
// times and keyframe defaults filled in) and drawn by the Player. A bad definition is marked
// with an error and skipped; the rest of the scene goes on.

var Scene = function(name, loader) {
    this.name = name;
    this.loader = loader;
    this.animationLayers = {};
    this.initFunction = void null;
    this.fboName = name + "SceneFbo";
    this.fboStart = {"name": this.fboName, "action": "begin"};
    this.fboEnd = {"name": this.fboName, "action": "unbind"};
};

// Every key a definition may hold: the keys the library reads and the ones it adds. Any other
// key is most likely a misspelt one and marks the definition; demo data of its own goes in
// keys that start with "_".
Scene.KNOWN_KEYS = (function() {
    var keys = [
        "layer", "start", "duration", "end", "sync", "shader", "passToFbo", "initFunction",
        "runFunction", "deinitFunction", "color", "angle", "scale", "position", "pivot",
        "omitPerspectiveChange", "clearDepthBuffer",
        "image", "perspective", "align", "additive", "canvasWidth", "canvasHeight", "uv",
        "text",
        "object", "objectFunction", "shape", "objectLighting", "simpleColors", "objectCamera", "fps",
        "frame", "camera", "nodes",
        "fbo",
        "light", "lightType", "generateShadowMap", "ambientColor", "diffuseColor", "specularColor",
        "direction", "lightRelativePosition",
        "target", "up", "positionObject", "targetObject", "cameraRelativePosition", "cameraRelativeTarget",
        "type", "ref", "multiTexRef", "error", "transientError", "shaderFailed"
    ];
    var known = {};
    for (var i = 0; i < keys.length; i++) {
        known[keys[i]] = true;
    }
    return known;
})();

// The keyframe lists: their value keys and the values a list starts from.
Scene.XYZ = ["x", "y", "z"];
Scene.COLOR = ["r", "g", "b", "a"];
Scene.ANGLE = ["degreesX", "degreesY", "degreesZ", "x", "y", "z"];
Scene.PERSPECTIVE = ["fov", "aspect", "near", "far"];

Scene.prototype.addAnimation = function(definitions) {
    var list = Utils.isArray(definitions) ? definitions : [definitions];
    for (var i = 0; i < list.length; i++) {
        this.addOneAnimation(list[i]);
    }
    this.animationLayers = this.loader.sortArray(this.animationLayers);
};

Scene.prototype.addOneAnimation = function(definition) {
    if (!Utils.isObject(definition.addedAt)) {
        Utils.rememberDemoCallSite(definition);
    }
    if (definition.layer === void null) {
        definition.layer = 1;
    }
    definition.layer = this.loader.getLayerString(definition.layer);
    if (this.animationLayers[definition.layer] === void null) {
        this.animationLayers[definition.layer] = [];
    }
    if (Utils.isArray(definition.shader) && !this.addShaderPasses(definition)) {
        return;
    }
    if (definition.shader !== void null) {
        var shader = definition.shader;
        if (Utils.isString(shader.name)) {
            shader.name = [shader.name];
        }
        if (shader.programName === void null && Utils.isArray(shader.name)) {
            shader.programName = shader.name[shader.name.length - 1];
        }
        this.loader.addNotifyResource(shader.programName);
    }
    var passToFbo = definition.passToFbo;
    if (passToFbo !== void null) {
        this.addAnimation(this.passFboDefinition(definition, passToFbo.beginAction || "begin",
            passToFbo.beginLayer));
    }
    if (definition.object !== void null) {
        this.loader.addNotifyResource(definition.object);
    } else if (definition.image !== void null) {
        this.loader.addNotifyResource(Scene.imageName(definition.image));
    } else if (Utils.isObject(definition.fbo)) {
        this.loader.addNotifyResource(definition.fbo.name);
    }
    if (Utils.isString(definition.initFunction)) {
        this.loader.addNotifyResource(definition.initFunction);
    }
    this.animationLayers[definition.layer].push(definition);
    if (passToFbo !== void null) {
        this.addAnimation(this.passFboDefinition(definition, passToFbo.endAction || "unbind",
            passToFbo.endLayer));
    }
};

// The framebuffer definition that opens or closes a definition's "passToFbo" over its times.
Scene.prototype.passFboDefinition = function(definition, action, layer) {
    var fboDefinition = {
        "fbo": {"name": definition.passToFbo.name, "action": action},
        "layer": layer !== void null ? layer : definition.layer
    };
    var times = ["start", "end", "duration"];
    for (var i = 0; i < times.length; i++) {
        if (definition[times[i]] !== void null) {
            fboDefinition[times[i]] = definition[times[i]];
        }
    }
    return fboDefinition;
};

// A list of shaders is a chain of passes: each pass but the last draws into a framebuffer of its
// own and the next one reads it. The last pass stays in the definition itself. False when the
// definition was dropped.
Scene.prototype.addShaderPasses = function(definition) {
    if (definition.passToFbo === void null) {
        this.setAnimationError(definition, "PARSE",
            "passToFbo must be declared when declaring animation shaders as an Array.");
        return false;
    }
    var shaders = definition.shader;
    var last = shaders.length - 1;
    var previous = void null;
    for (var i = 0; i <= last; i++) {
        var pass = i === last ? definition : Utils.deepCopyJson(definition);
        pass.shader = shaders[i];
        if (i > 0) {
            Scene.readPreviousPass(pass, previous);
        }
        if (i < last) {
            pass.passToFbo.name = definition.passToFbo.name + "_pass_" + i;
            this.addAnimation(pass);
            previous = pass.passToFbo.name;
        }
    }
    return true;
};

Scene.readPreviousPass = function(pass, previous) {
    if (Utils.isObject(pass.fbo)) {
        pass.fbo.name = previous;
        return;
    }
    var suffixes = [".color.fbo", ".depth.fbo"];
    var rename = function(name) {
        for (var i = 0; i < suffixes.length; i++) {
            if (Utils.isString(name) && name.indexOf(suffixes[i]) !== -1) {
                return previous + suffixes[i];
            }
        }
        return name;
    };
    var images = Utils.isArray(pass.image) ? pass.image : [pass.image];
    for (var i = 0; i < images.length; i++) {
        if (Utils.isObject(images[i])) {
            images[i].name = rename(images[i].name);
        } else {
            images[i] = rename(images[i]);
        }
    }
    if (!Utils.isArray(pass.image)) {
        pass.image = images[0];
    }
};

// The name of the first image of an "image" value: a name, an object with one, or a list.
Scene.imageName = function(image) {
    var first = Utils.isArray(image) ? image[0] : image;
    return Utils.isObject(first) ? first.name : first;
};

Scene.prototype.processAnimation = function() {
    this.animationLayers = this.loader.sortArray(this.animationLayers);
    if (this.initFunction !== void null) {
        Utils.evaluateVariable(this, this.initFunction);
    }
    var timing = {"start": 0, "end": void null, "duration": void null};
    for (var layer in this.animationLayers) {
        var definitions = this.animationLayers[layer];
        for (var i = 0; i < definitions.length; i++) {
            if (Scene.userAskedToExit()) {
                return;
            }
            this.processDefinition(definitions[i], timing);
        }
    }
};

// The input wrapper comes with its own script; before it is there nothing can ask to exit.
Scene.userAskedToExit = function() {
    var input = typeof Input === "function" ? new Input() : (typeof Input === "object" ? Input : null);
    if (input === null || typeof input.pollEvents !== "function" || typeof input.isUserExit !== "function") {
        return false;
    }
    input.pollEvents();
    return !!input.isUserExit();
};

Scene.prototype.processDefinition = function(definition, timing) {
    Utils.setTimeVariables(definition, timing.start, timing.end, timing.duration);
    timing.start = definition.start;
    timing.end = definition.end;
    if (timing.end !== void null) {
        timing.duration = timing.end - timing.start;
    }
    // A throw while preparing one definition (a broken code value, a resource function that
    // fails) marks that definition only.
    try {
        this.prepareDefinition(definition);
    } catch (e) {
        this.setAnimationError(definition, "SCRIPT", Utils.describeError(e));
    }
    if (timing.end !== void null) {
        timing.start = timing.end;
    }
    if (timing.duration !== void null) {
        timing.end = timing.start + timing.duration;
    }
    if (new Graphics().handleErrors() === 1) {
        var message = "Graphics error in: " + Scene.toJson(definition, 0);
        if (definition.error === void null) {
            definition.error = "Graphics handling error occurred during loading";
            loggerWarning(message);
        } else {
            loggerTrace(message);
        }
    }
};

Scene.prototype.prepareDefinition = function(definition) {
    if (!this.validateKeys(definition)) {
        return;
    }
    if (definition.sync !== void null && definition.sync.all === void null) {
        definition.sync.all = true;
    }
    if (definition.shader !== void null) {
        var shader = definition.shader;
        shader.ref = Shader.load(shader);
        if (!this.validateResourceLoaded(definition, shader.ref,
                "Could not load shader program " + shader.programName)) {
            // In tool mode the shader's files reload as they are saved: the player tries
            // the program again until it loads (Player.retryShader).
            definition.shaderFailed = true;
            return;
        }
        delete definition.shaderFailed;
        this.loader.notifyResourceLoaded(shader.programName);
    }
    var type = Scene.typeOf(definition);
    if (type !== void null && !this[Scene.PREPARE[type]](definition)) {
        return;
    }
    if (definition.initFunction !== void null) {
        Utils.evaluateVariable(definition, definition.initFunction);
        this.loader.notifyResourceLoaded(definition.initFunction);
    }
};

Scene.prototype.validateKeys = function(definition) {
    for (var key in definition) {
        if (definition.hasOwnProperty(key) && Scene.KNOWN_KEYS[key] !== true && key.charAt(0) !== "_") {
            this.setAnimationError(definition, "PARSE", "Unknown key '" + key + "'");
            return false;
        }
    }
    return true;
};

Scene.typeOf = function(definition) {
    if (definition.object !== void null || definition.objectFunction !== void null) {
        return "object";
    }
    var types = ["image", "text", "fbo", "light", "camera"];
    for (var i = 0; i < types.length; i++) {
        if (definition[types[i]] !== void null) {
            return types[i];
        }
    }
    return void null;
};

// Each preparation returns false when it marked the definition.
Scene.PREPARE = {
    "object": "prepareObject",
    "image": "prepareImage",
    "text": "prepareText",
    "fbo": "prepareFbo",
    "light": "prepareLight",
    "camera": "prepareCamera"
};

Scene.prototype.prepareObject = function(definition) {
    definition.type = "object";
    var ref = new Model();
    definition.ref = ref;
    if (definition.object !== void null) {
        if (definition.shape === void null) {
            ref.load(definition.object);
        }
        if (!this.validateResourceLoaded(definition, ref, "Could not load " + definition.object)) {
            return false;
        }
        ref.setLighting(definition.objectLighting);
        ref.setSimpleColors(definition.simpleColors);
        ref.setCamera(definition.objectCamera);
    }
    if (definition.fps === void null) {
        definition.fps = 0;
    }
    if (definition.camera === void null) {
        definition.camera = "Camera01";
    }
    if (definition.clearDepthBuffer === void null) {
        definition.clearDepthBuffer = false;
    }
    ref.setFps(definition.fps);
    ref.setCameraName(definition.camera);
    ref.setClearDepthBuffer(definition.clearDepthBuffer);
    if (!this.preprocessAnimationDefinitions(definition)) {
        return false;
    }
    for (var node in definition.nodes) {
        if (!this.preprocessNodeAnimation(definition, definition.nodes[node])) {
            return false;
        }
    }
    this.loader.notifyResourceLoaded(definition.object);
    return true;
};

Scene.prototype.prepareImage = function(definition) {
    definition.type = "image";
    if (!Utils.isArray(definition.image)) {
        definition.image = [definition.image];
    }
    var images = definition.image;
    for (var i = 0; i < images.length; i++) {
        if (Utils.isString(images[i])) {
            images[i] = {"name": images[i]};
        }
    }
    var name = images[0].name;
    definition.multiTexRef = [];
    for (i = 0; i < images.length; i++) {
        definition.multiTexRef.push(Scene.loadImage(images[i]));
    }
    definition.ref = definition.multiTexRef[0];
    if (definition.perspective === void null) {
        definition.perspective = "2d";
    }
    if (definition.align === void null && definition.position === void null) {
        definition.align = Constants.Align.CENTER;
    }
    if (!this.preprocessAnimationDefinitions(definition)) {
        return false;
    }
    for (i = 0; i < definition.multiTexRef.length; i++) {
        if (!this.validateResourceLoaded(definition, definition.multiTexRef[i], "Could not load " + name)) {
            return false;
        }
    }
    this.loader.notifyResourceLoaded(name);
    return true;
};

// An image entry with "video" gets the video's own wrapper, carrying the entry's playback keys.
Scene.loadImage = function(entry) {
    var image = new Image().load(entry.name);
    if (entry.video !== void null) {
        var settings = Utils.deepCopyJson(entry.video);
        var video = new Video().load(entry.name);
        for (var key in settings) {
            video[key] = settings[key];
        }
        image.video = video;
    }
    return image;
};

Scene.prototype.prepareText = function(definition) {
    var ref = new Text();
    definition.ref = ref;
    definition.type = "text";
    var text = definition.text;
    if (text.perspective === void null) {
        text.perspective = "2d";
    }
    if (text.perspective === "3d") {
        definition.clearDepthBuffer = definition.clearDepthBuffer === true ? 1 : 0;
    }
    if (text.name !== void null) {
        ref.setFont(text.name);
    }
    if (definition.align === void null && definition.position === void null) {
        definition.align = Constants.Align.CENTER;
    }
    return this.preprocessAnimationDefinitions(definition);
};

Scene.prototype.prepareFbo = function(definition) {
    definition.type = "fbo";
    if (definition.fbo.name === void null) {
        definition.fbo.name = "fbo";
    }
    var ref = new Fbo().init(definition.fbo.name);
    definition.ref = ref;
    if (!this.validateResourceLoaded(definition, ref, "Could not load " + definition.fbo.name)) {
        return false;
    }
    this.loader.notifyResourceLoaded(definition.fbo.name);
    return true;
};

Scene.prototype.prepareLight = function(definition) {
    definition.type = "light";
    var ref = new Light(definition.light.index);
    definition.ref = ref;
    // An index outside the five lights would reach light 0 through every light function.
    if (ref.index === void null) {
        this.setAnimationError(definition, "PARSE", "Light index is incorrect. index:" + definition.light.index);
        return false;
    }
    if (!this.preprocessPositionAnimation(definition, {"x": 0, "y": 0, "z": 1})) {
        return false;
    }
    var colors = ["ambientColor", "diffuseColor", "specularColor"];
    for (var i = 0; i < colors.length; i++) {
        if (definition[colors[i]] !== void null &&
                !this.preprocessColorAnimation(definition, definition, colors[i])) {
            return false;
        }
    }
    return true;
};

Scene.prototype.prepareCamera = function(definition) {
    definition.type = "camera";
    definition.ref = new Camera();
    this.setSyncDefaults(definition, "target");
    this.setSyncDefaults(definition, "up");
    return this.preprocessPerspectiveAnimation(definition) &&
        this.preprocessPositionAnimation(definition, {"x": 0, "y": 0, "z": 2}) &&
        this.preprocess3dCoordinateAnimation(definition, definition, "target", {"x": 0, "y": 0, "z": 0}, true) &&
        this.preprocess3dCoordinateAnimation(definition, definition, "up", {"x": 0, "y": 1, "z": 0}, true);
};

Scene.prototype.deinitAnimation = function() {
    for (var layer in this.animationLayers) {
        var definitions = this.animationLayers[layer];
        for (var i = 0; i < definitions.length; i++) {
            var definition = definitions[i];
            if (definition.error === void null && definition.deinitFunction !== void null) {
                Utils.evaluateVariable(definition, definition.deinitFunction);
            }
        }
    }
};

Scene.prototype.validateResourceLoaded = function(definition, ref, message) {
    if (definition === void null || ref === void null || ref === null || ref.ptr === void null) {
        this.setAnimationError(definition, "RESOURCE", message);
        return false;
    }
    return true;
};

Scene.prototype.setAnimationError = function(definition, errorType, message) {
    windowSetTitle(errorType + " ERROR");
    if (definition !== void null) {
        definition.error = message;
    }
    // One entry: its first line, which the window title shows, says what went wrong and where
    // the demo added the definition; the definition itself follows.
    loggerError(errorType + " ERROR: " + message + Utils.addedAtText(definition) + "\nERROR JSON: " +
        Scene.toJson(definition, 2));
};

// Definitions hold wrappers that may not turn into JSON; the log still gets a line.
Scene.toJson = function(definition, indent) {
    try {
        return JSON.stringify(definition, null, indent);
    } catch (e) {
        return String(definition);
    }
};

// Keyframe preparation. `holder` keeps the list (the definition, or one of its nodes); times come
// from the definition. Each returns false when it marked the definition.

Scene.prototype.setSyncDefaults = function(definition, flag) {
    if (definition.sync !== void null && definition.sync[flag] === void null) {
        definition.sync[flag] = definition.sync.all;
    }
};

Scene.prototype.preprocessAnimationDefinitions = function(definition) {
    return this.preprocessColorAnimation(definition, definition, "color") &&
        this.preprocessAngleAnimation(definition, definition) &&
        this.preprocessScaleAnimation(definition, definition) &&
        this.preprocessPositionAnimation(definition, {"x": 0, "y": 0, "z": 0}) &&
        this.preprocessPivotAnimation(definition);
};

Scene.prototype.preprocessNodeAnimation = function(definition, node) {
    return this.preprocessAngleAnimation(definition, node) &&
        this.preprocessScaleAnimation(definition, node) &&
        this.preprocess3dCoordinateAnimation(definition, node, "position", {"x": 0, "y": 0, "z": 0});
};

Scene.prototype.preprocessColorAnimation = function(definition, holder, key) {
    this.setSyncDefaults(definition, "color");
    return this.preprocessKeyframes(definition, holder, key, Scene.COLOR, {"r": 255, "g": 255, "b": 255, "a": 255});
};

Scene.prototype.preprocessAngleAnimation = function(definition, holder) {
    this.setSyncDefaults(definition, "angle");
    var list = holder.angle;
    if (list === void null) {
        return true;
    }
    for (var i = 0; i < list.length; i++) {
        if (list[i].pivot !== void null) {
            this.setAnimationError(definition, "PARSE", "angle.pivot is deprecated. move pivot under animation.");
            return false;
        }
    }
    return this.preprocessKeyframes(definition, holder, "angle", Scene.ANGLE,
        {"degreesX": 0, "degreesY": 0, "degreesZ": 0, "x": 1, "y": 1, "z": 1});
};

Scene.prototype.preprocessScaleAnimation = function(definition, holder) {
    this.setSyncDefaults(definition, "scale");
    if (holder.scale === void null) {
        holder.scale = [{}];
    }
    var list = Utils.isArray(holder.scale) ? holder.scale : [holder.scale];
    for (var i = 0; i < list.length; i++) {
        var keyframe = list[i];
        if (keyframe.uniform3d !== void null) {
            keyframe.x = keyframe.uniform3d;
            keyframe.y = keyframe.uniform3d;
            keyframe.z = keyframe.uniform3d;
        } else if (keyframe.uniform2d !== void null) {
            keyframe.x = keyframe.uniform2d;
            keyframe.y = keyframe.uniform2d;
        }
    }
    return this.preprocessKeyframes(definition, holder, "scale", Scene.XYZ, {"x": 1, "y": 1, "z": 1});
};

Scene.prototype.preprocessPositionAnimation = function(definition, defaults) {
    return this.preprocess3dCoordinateAnimation(definition, definition, "position", defaults);
};

Scene.prototype.preprocessPivotAnimation = function(definition) {
    return this.preprocess3dCoordinateAnimation(definition, definition, "pivot", {"x": 0, "y": 0, "z": 0});
};

Scene.prototype.preprocessPerspectiveAnimation = function(definition) {
    this.setSyncDefaults(definition, "perspective");
    if (definition.perspective === void null) {
        definition.perspective = [{}];
    }
    return this.preprocessKeyframes(definition, definition, "perspective", Scene.PERSPECTIVE,
        {"fov": 45, "aspect": getCameraAspectRatio(), "near": 1, "far": 1000});
};

Scene.prototype.preprocess3dCoordinateAnimation = function(definition, holder, key, defaults, create) {
    this.setSyncDefaults(definition, key);
    if (holder[key] === void null) {
        if (!create) {
            return true;
        }
        holder[key] = [{}];
    }
    return this.preprocessKeyframes(definition, holder, key, Scene.XYZ, defaults);
};

// Times chain from the definition's start; a value a keyframe leaves out is the one before it.
// Keyframes play in list order, so one that starts before the keyframe ahead of it is refused.
Scene.prototype.preprocessKeyframes = function(definition, holder, key, valueKeys, defaults) {
    if (holder[key] === void null) {
        return true;
    }
    if (!Utils.isArray(holder[key])) {
        holder[key] = [holder[key]];
    }
    var list = holder[key];
    Utils.preprocessTimeAnimation(definition.start, 0, definition.start, list);
    var previous = defaults;
    for (var i = 0; i < list.length; i++) {
        var keyframe = list[i];
        if (!Utils.isObject(keyframe)) {
            this.setAnimationError(definition, "PARSE", "Keyframe " + i + " of '" + key + "' is not an object");
            return false;
        }
        if (i > 0 && keyframe.start < list[i - 1].start) {
            this.setAnimationError(definition, "PARSE", "Keyframes of '" + key + "' are out of time order: " +
                "keyframe " + i + " starts at " + keyframe.start + ", before the one ahead of it at " +
                list[i - 1].start);
            return false;
        }
        for (var j = 0; j < valueKeys.length; j++) {
            if (keyframe[valueKeys[j]] === void null) {
                keyframe[valueKeys[j]] = previous[valueKeys[j]];
            }
        }
        previous = keyframe;
    }
    return true;
};
