// Player: draws the active entries of a loader's timeline at the current demo time: for each
// active scene its active definitions in layer order, keyframes interpolated, sync, shaders and
// functions applied. It keeps no state between frames; what it writes lives in the definitions.
// A definition that throws fails the frame, but the matrix stack, the saved GL state, its
// shader bind and the scene's framebuffer binds are given back first.

var Player = function() {
    // Scratch colour for the draw functions that hand it on at once.
    this.rgba = {"r": 0, "g": 0, "b": 0, "a": 0};
};

Player.prototype.drawAnimation = function(loader) {
    // The request functions come with the network code; until they are there, none is pending.
    if (typeof processFutures === "function") {
        processFutures();
    }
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

// A definition whose shader program did not load is tried again in tool mode, where its
// files reload as they are saved: once the program loads, the definition is prepared as
// if for the first time and drawn from then on. Until then each try costs a few look-ups
// and logs nothing.
Player.prototype.retryShader = function(scene, definition) {
    if (typeof Settings !== "object" || Settings.gui === void null || Settings.gui.tool !== true) {
        return false;
    }
    if (Shader.load(definition.shader) === void null) {
        return false;
    }
    delete definition.error;
    try {
        scene.prepareDefinition(definition);
    } catch (e) {
        scene.setAnimationError(definition, "SCRIPT", Utils.describeError(e));
    }
    return definition.error === void null;
};

// Every active definition of a scene passes through the loop below every frame, so its steps
// are written out in it for the interpreter: the Graphics singleton's one-line methods are
// called as the global functions they forward to, and an image (the common case) is drawn
// without a look-up of its draw method.
Player.prototype.drawSceneAnimation = function(scene, time) {
    var matrix = new TransformationMatrix();
    var graphics = new Graphics();
    // Framebuffers the scene bound and has not unbound yet, newest last.
    var boundFbos = [];
    var finished = false;
    matrix.push();
    graphics.pushState();
    try {
        for (var layer in scene.animationLayers) {
            var definitions = scene.animationLayers[layer];
            for (var i = 0; i < definitions.length; i++) {
                var definition = definitions[i];
                if (!(time >= definition.start && (definition.end === void null || time < definition.end))) {
                    continue;
                }
                if (definition.error !== void null &&
                        !(definition.shaderFailed === true && this.retryShader(scene, definition))) {
                    continue;
                }
                glColor4f(1, 1, 1, 1);
                if (definition.sync !== void null) {
                    Sync.calculateAnimationSync(time, definition);
                }
                // Only a bound shader needs giving back after a throw; most definitions have
                // none and skip the protected block.
                if (definition.shader !== void null) {
                    this.drawShaded(definition, time, boundFbos);
                } else if (definition.type === "image" && definition.runFunction === void null) {
                    this.drawImageAnimation(time, definition);
                } else {
                    this.drawContent(definition, time, boundFbos);
                }
                if (graphicsHandleErrors() === 1) {
                    this.reportGraphicsError(definition);
                } else if (definition.transientError !== void null) {
                    delete definition.transientError;
                }
            }
        }
        finished = true;
    } finally {
        // After a throw the rest of the frame is not drawn: nothing is left bound for it.
        if (!finished) {
            while (boundFbos.length > 0) {
                boundFbos.pop().unbind();
            }
        }
        graphics.popState();
        matrix.pop();
    }
};

Player.prototype.drawShaded = function(definition, time, boundFbos) {
    try {
        Shader.enableShader(definition);
        this.drawContent(definition, time, boundFbos);
    } finally {
        Shader.disableShader(definition);
    }
};

// The type's draw method, then the definition's own function.
Player.prototype.drawContent = function(definition, time, boundFbos) {
    var draw = Player.DRAW[definition.type];
    if (draw !== void null) {
        this[draw](time, definition, boundFbos);
    }
    if (definition.runFunction !== void null) {
        Utils.evaluateVariable(definition, definition.runFunction);
    }
};

// The first frame with a GL error warns; while the error persists it is traced.
Player.prototype.reportGraphicsError = function(definition) {
    var message = "Graphics error in: " + Scene.toJson(definition, 2);
    if (definition.transientError === void null) {
        definition.transientError = "Graphics handling error occurred runtime";
        loggerWarning(message);
    } else {
        loggerTrace(message);
    }
};

Player.DRAW = {
    "image": "drawImageAnimation",
    "text": "drawTextAnimation",
    "object": "drawObjectAnimation",
    "fbo": "drawFboAnimation",
    "light": "drawLightAnimation",
    "camera": "drawCameraAnimation"
};

// Keyframe interpolation shared by every list: the values start from the defaults and the
// first keyframe; each keyframe that has started moves them towards its own values over its own
// span. `syncFlag` names the sync flag that lets the sync progress drive the time instead.
// Every active definition runs this for each of its lists every frame, so it is written for
// the interpreter: plain numbers skip the code check, and the interpolation (the engine's
// linear one: p clamped to 0..1, a p that is not a number counting as 0) is done in place
// instead of through a native call per value.
// `into`, when given, is filled and returned instead of a new object: the draw functions
// pass one they reuse, since they hand the values on at once.
Player.prototype.calculateKeyframes = function(time, definition, keyframes, valueKeys, defaults, syncFlag, into) {
    var result = into !== void null ? into : {};
    var count = valueKeys.length;
    var k;
    var key;
    var value;
    if (keyframes === void null || keyframes.length === 0) {
        for (k = 0; k < count; k++) {
            key = valueKeys[k];
            result[key] = defaults[key];
        }
        return result;
    }
    var evaluate = Utils.evaluateVariable;
    var first = keyframes[0];
    for (k = 0; k < count; k++) {
        key = valueKeys[k];
        value = first[key];
        if (typeof value === "string") {
            value = evaluate(definition, value);
        }
        result[key] = value !== void null ? value : defaults[key];
    }
    var effectiveTime = time;
    var sync = definition.sync;
    if (syncFlag !== void null && sync !== void null && sync[syncFlag] === true) {
        if (!sync.progress) {
            return result;
        }
        effectiveTime = definition.start + definition.duration * sync.progress;
    }
    // The first keyframe moves the values to its own: they are already there.
    for (var i = 1; i < keyframes.length; i++) {
        var keyframe = keyframes[i];
        if (!(keyframe.start <= effectiveTime)) {
            continue;
        }
        var p = (effectiveTime - keyframe.start) / keyframe.duration;
        if (!(p > 0)) {
            continue;
        }
        if (p > 1) {
            p = 1;
        }
        for (k = 0; k < count; k++) {
            key = valueKeys[k];
            value = keyframe[key];
            if (typeof value === "string") {
                value = evaluate(definition, value);
            }
            if (value !== void null) {
                var from = result[key];
                result[key] = p === 1 ? value : from + (value - from) * p;
            }
        }
    }
    return result;
};

// The same interpolation for x, y and z lists that no sync flag drives, written out for the
// three values with the defaults as plain numbers, and handed to `setter(target, x, y, z)`:
// images run it for their scale and position every frame straight into the texture
// functions, and in the interpreter every property read and call counts.
Player.prototype.applyXyz = function(setter, target, time, definition, keyframes, defaultX, defaultY, defaultZ) {
    var count = keyframes !== void null ? keyframes.length : 0;
    if (count === 0) {
        setter(target, defaultX, defaultY, defaultZ);
        return;
    }
    var keyframe = keyframes[0];
    var x = keyframe.x;
    var y = keyframe.y;
    var z = keyframe.z;
    if (typeof x !== "number") {
        x = x === void null ? defaultX : Player.evaluateValue(definition, x, defaultX);
    }
    if (typeof y !== "number") {
        y = y === void null ? defaultY : Player.evaluateValue(definition, y, defaultY);
    }
    if (typeof z !== "number") {
        z = z === void null ? defaultZ : Player.evaluateValue(definition, z, defaultZ);
    }
    var value;
    for (var i = 1; i < count; i++) {
        keyframe = keyframes[i];
        var start = keyframe.start;
        if (!(start <= time)) {
            continue;
        }
        var p = (time - start) / keyframe.duration;
        if (!(p > 0)) {
            continue;
        }
        if (p > 1) {
            p = 1;
        }
        value = keyframe.x;
        if (typeof value !== "number") {
            value = Player.evaluateValue(definition, value, x);
        }
        x = p === 1 ? value : x + (value - x) * p;
        value = keyframe.y;
        if (typeof value !== "number") {
            value = Player.evaluateValue(definition, value, y);
        }
        y = p === 1 ? value : y + (value - y) * p;
        value = keyframe.z;
        if (typeof value !== "number") {
            value = Player.evaluateValue(definition, value, z);
        }
        z = p === 1 ? value : z + (value - z) * p;
    }
    setter(target, x, y, z);
};

Player.storeXyz = function(into, x, y, z) {
    into.x = x;
    into.y = y;
    into.z = z;
};

// x, y and z of a keyframe list as an object.
Player.prototype.calculateXyz = function(time, definition, keyframes, defaultX, defaultY, defaultZ) {
    var result = {};
    this.applyXyz(Player.storeXyz, result, time, definition, keyframes, defaultX, defaultY, defaultZ);
    return result;
};

// A keyframe value that is not a plain number: code is run with the definition; a value the
// keyframe does not give leaves `current` as it is.
Player.evaluateValue = function(definition, value, current) {
    if (typeof value === "string") {
        value = Utils.evaluateVariable(definition, value);
    }
    return value === void null ? current : value;
};

Player.prototype.calculate3dCoordinateAnimation = function(time, keyframes, defaults, definition) {
    return this.calculateXyz(time, definition || {}, keyframes, defaults.x, defaults.y, defaults.z);
};

Player.prototype.calculateScaleAnimation = function(time, definition) {
    return this.calculateXyz(time, definition, definition.scale, 1, 1, 1);
};

Player.prototype.calculatePositionAnimation = function(time, definition) {
    return this.calculateXyz(time, definition, definition.position, 0, 0, 0);
};

Player.prototype.calculatePivotAnimation = function(time, definition) {
    return this.calculateXyz(time, definition, definition.pivot, 0, 0, 0);
};

Player.prototype.calculatePerspectiveAnimation = function(time, definition) {
    var defaults = {"fov": 45, "aspect": getCameraAspectRatio(), "near": 1, "far": 1000};
    return this.calculateKeyframes(time, definition, definition.perspective, Scene.PERSPECTIVE, defaults,
        "perspective");
};

Player.prototype.calculateColorAnimation = function(time, definition, keyframes) {
    return this.calculateKeyframes(time, definition, keyframes, Scene.COLOR, Player.WHITE, "color");
};

Player.prototype.calculateAngleAnimation = function(time, definition) {
    return this.calculateKeyframes(time, definition, definition.angle, Scene.ANGLE, Player.NO_ROTATION, "angle");
};

Player.WHITE = {"r": 255, "g": 255, "b": 255, "a": 255};
Player.NO_ROTATION = {"degreesX": 0, "degreesY": 0, "degreesZ": 0, "x": 1, "y": 1, "z": 1};

// The image's wrapper is the player's own (Scene.loadImage makes it; "ref" is not a key a
// definition can set), so the quad is set up through the texture functions its methods
// forward to: half the script calls for the thousands of images a scene may draw a frame.
// The wrapper methods that only warn are still called through it, and its `setDefaults`
// after the draw, which has nothing to reset, is left out.
Player.prototype.drawImageAnimation = function(time, definition) {
    var ref = definition.ref;
    var ptr = ref.ptr;
    if (definition.additive === true) {
        ref.setBlendFunc(gl.SRC_ALPHA, gl.ONE);
    }
    if (definition.omitPerspectiveChange !== true) {
        setTexturePerspective3d(ptr, definition.perspective === "3d" ? 1 : 0);
    }
    if (definition.canvasWidth !== void null && definition.canvasHeight !== void null) {
        ref.setCanvasDimensions(Utils.evaluateVariable(definition, definition.canvasWidth),
            Utils.evaluateVariable(definition, definition.canvasHeight));
    }
    var uv = definition.uv;
    if (uv !== void null) {
        ref.setUvDimensions(uv.uMin, uv.vMin, uv.uMax, uv.vMax);
    }
    var images = definition.multiTexRef;
    var count = images.length;
    for (var i = 1; i < count; i++) {
        setTextureUnitTexture(ptr, i, images[i].ptr);
    }
    var value;
    if (definition.pivot !== void null) {
        value = this.calculatePivotAnimation(time, definition);
        ref.setPivot(value.x, value.y, value.z);
    }
    if (definition.angle !== void null) {
        value = this.calculateAngleAnimation(time, definition);
        setTextureRotation(ptr, value.degreesX, value.degreesY, value.degreesZ, value.x, value.y, value.z);
    }
    // Scale, position and colour are computed for every image every frame: scale and position
    // straight into the quad, and a colour without keyframes is the white default as it is.
    this.applyXyz(setTextureScale, ptr, time, definition, definition.scale, 1, 1, 1);
    var position = definition.position;
    if (position !== void null) {
        this.applyXyz(setTexturePosition, ptr, time, definition, position, 0, 0, 0);
    }
    if (definition.align !== void null) {
        setTextureCenterAlignment(ptr, definition.align);
    }
    var color = definition.color;
    if (color === void null || color.length === 0) {
        setTextureColor(ptr, 255, 255, 255, 255);
    } else {
        value = this.calculateKeyframes(time, definition, color, Scene.COLOR, Player.WHITE, "color",
            this.rgba);
        setTextureColor(ptr, value.r, value.g, value.b, value.a);
    }
    for (i = 0; i < count; i++) {
        if (images[i].video !== void null) {
            this.drawVideo(definition, images[i].video);
        }
    }
    drawTexture(ptr);
};

// A video starts once, the first frame its definition is active, and is brought to the current
// time every frame after that.
Player.prototype.drawVideo = function(definition, video) {
    var evaluate = Utils.evaluateVariable;
    video.setStartTime(definition.start);
    if (video.speed !== void null) {
        video.setSpeed(evaluate(definition, video.speed));
    }
    if (video.fps !== void null) {
        video.setFps(evaluate(definition, video.fps));
    }
    if (video.loop !== void null) {
        video.setLoop(evaluate(definition, video.loop));
    }
    if (video.playing !== true) {
        video.play();
        video.playing = true;
    }
    video.draw();
};

Player.prototype.drawTextAnimation = function(time, definition) {
    var ref = definition.ref;
    var text = definition.text;
    var threeD = text.perspective === "3d";
    var value;
    ref.setDefaults();
    ref.setValue(Utils.evaluateVariable(definition, text.string));
    if (definition.pivot !== void null) {
        value = this.calculatePivotAnimation(time, definition);
        ref.setPivot(value.x, value.y, value.z);
    }
    if (definition.angle !== void null) {
        value = this.calculateAngleAnimation(time, definition);
        ref.setRotation(value.degreesX, value.degreesY, value.degreesZ);
    }
    value = this.calculateScaleAnimation(time, definition);
    ref.setScale(value.x, value.y, value.z);
    if (definition.position !== void null) {
        value = this.calculatePositionAnimation(time, definition);
        ref.setPosition(value.x, value.y, threeD ? value.z : 0);
    }
    if (!threeD && definition.align !== void null) {
        ref.setCenterAlignment(definition.align);
    }
    if (text.name !== void null) {
        ref.setFont(text.name);
    }
    value = this.calculateColorAnimation(time, definition, definition.color);
    ref.setColor(value.r, value.g, value.b, value.a);
    if (!threeD) {
        if (definition.omitPerspectiveChange !== true) {
            ref.setPerspective2d(true);
        }
    } else {
        if (definition.clearDepthBuffer === true || definition.clearDepthBuffer === 1) {
            new Graphics().clearDepthBuffer();
        }
        if (definition.omitPerspectiveChange !== true) {
            ref.setPerspective2d(false);
        }
    }
    ref.draw();
    ref.setDefaults();
};

Player.prototype.drawObjectAnimation = function(time, definition) {
    var ref = definition.ref;
    var matrix = new TransformationMatrix();
    var pushed = false;
    try {
        if (ref.ptr !== void null) {
            this.placeObject(time, definition, ref);
            if (Utils.isObject(definition.shape) && definition.shape.type === "CUSTOM") {
                matrix.push();
                pushed = true;
            }
            if (definition.clearDepthBuffer === true) {
                new Graphics().clearDepthBuffer();
            }
            ref.draw();
        }
        if (definition.objectFunction !== void null) {
            Utils.evaluateVariable(definition, definition.objectFunction);
        }
    } finally {
        if (pushed) {
            matrix.pop();
        }
    }
};

Player.prototype.placeObject = function(time, definition, ref) {
    var evaluate = Utils.evaluateVariable;
    var value;
    if (definition.omitPerspectiveChange !== true) {
        setPerspective3d(1);
    }
    for (var node in definition.nodes) {
        var lists = definition.nodes[node];
        var name = evaluate(definition, node);
        if (lists.position !== void null) {
            value = this.calculateXyz(time, definition, lists.position, 0, 0, 0);
            ref.setNodePosition(name, value.x, value.y, value.z);
        }
        if (lists.scale !== void null) {
            value = this.calculateXyz(time, definition, lists.scale, 1, 1, 1);
            ref.setNodeScale(name, value.x, value.y, value.z);
        }
        if (lists.angle !== void null) {
            value = this.calculateKeyframes(time, definition, lists.angle, Scene.ANGLE, Player.NO_ROTATION, "angle");
            ref.setNodeRotation(name, value.degreesX, value.degreesY, value.degreesZ, value.x, value.y, value.z);
        }
    }
    if (definition.position !== void null) {
        value = this.calculatePositionAnimation(time, definition);
        ref.setPosition(value.x, value.y, value.z);
    }
    if (definition.pivot !== void null) {
        value = this.calculatePivotAnimation(time, definition);
        ref.setPivot(value.x, value.y, value.z);
    }
    if (definition.angle !== void null) {
        value = this.calculateAngleAnimation(time, definition);
        ref.setRotation(value.degreesX, value.degreesY, value.degreesZ, value.x, value.y, value.z);
    }
    if (definition.scale !== void null) {
        value = this.calculateScaleAnimation(time, definition);
        ref.setScale(value.x, value.y, value.z);
    }
    if (definition.color !== void null) {
        value = this.calculateColorAnimation(time, definition, definition.color);
        ref.setColor(value.r, value.g, value.b, value.a);
    }
    ref.setCameraName(definition.camera);
    ref.setFps(definition.frame !== void null ? evaluate(definition, definition.frame) :
        (time - definition.start) * definition.fps);
    ref.setClearDepthBuffer(definition.clearDepthBuffer);
};

Player.prototype.drawFboAnimation = function(time, definition, boundFbos) {
    var ref = definition.ref;
    var fbo = definition.fbo;
    if (fbo.dimension !== void null) {
        var dimension = this.calculateXyz(time, definition, fbo.dimension, 1, 1, 1);
        ref.setRenderDimensions(dimension.x, dimension.y);
    }
    var action = fbo.action;
    if (action === "begin") {
        ref.bind();
        if (boundFbos !== void null) {
            boundFbos.push(ref);
        }
        ref.updateViewport();
    } else if (action === "end" || action === "unbind") {
        ref.unbind();
        Player.forgetFbo(boundFbos, ref);
        ref.updateViewport();
        if (action === "end" && ref.color !== void null) {
            ref.color.draw();
        }
    } else if (action === "draw") {
        ref.bindTextures();
        new Graphics().setColor(1, 1, 1, 1);
        if (ref.color !== void null) {
            ref.color.setSizeToScreenSize();
            ref.color.draw();
        }
        ref.unbindTextures();
    }
};

Player.forgetFbo = function(boundFbos, ref) {
    if (boundFbos === void null) {
        return;
    }
    for (var i = boundFbos.length - 1; i >= 0; i--) {
        if (boundFbos[i] === ref || boundFbos[i].ptr === ref.ptr) {
            boundFbos.splice(i, 1);
            return;
        }
    }
};

Player.prototype.drawLightAnimation = function(time, definition) {
    var ref = definition.ref;
    var action = definition.light.action;
    var value;
    if (action === "begin") {
        ref.enable();
    } else if (action === "end") {
        ref.disable();
    }
    if (definition.lightType !== void null) {
        ref.setType(definition.lightType);
    }
    if (definition.generateShadowMap !== void null) {
        ref.setGenerateShadowMap(definition.generateShadowMap);
    }
    if (definition.ambientColor !== void null) {
        value = this.calculateColorAnimation(time, definition, definition.ambientColor);
        ref.setAmbientColor(value.r, value.g, value.b, value.a);
    }
    if (definition.diffuseColor !== void null) {
        value = this.calculateColorAnimation(time, definition, definition.diffuseColor);
        ref.setDiffuseColor(value.r, value.g, value.b, value.a);
    }
    if (definition.specularColor !== void null) {
        value = this.calculateColorAnimation(time, definition, definition.specularColor);
        ref.setSpecularColor(value.r, value.g, value.b, value.a);
    }
    if (definition.position !== void null) {
        value = this.calculateXyz(time, definition, definition.position, 0, 0, 1);
        ref.setPosition(value.x, value.y, value.z);
    }
    if (definition.direction !== void null) {
        value = this.calculateXyz(time, definition, definition.direction, 0, 0, 0);
        ref.setDirection(value.x, value.y, value.z);
    } else if (definition.lightRelativePosition !== void null) {
        definition.positionObject = getObjectFromMemory(definition.lightRelativePosition);
    }
};

Player.prototype.drawCameraAnimation = function(time, definition) {
    var ref = definition.ref;
    var value;
    if (definition.perspective !== void null) {
        value = this.calculatePerspectiveAnimation(time, definition);
        ref.setPerspective(value.fov, value.aspect, value.near, value.far);
    }
    if (definition.position !== void null) {
        value = this.calculateXyz(time, definition, definition.position, 0, 0, 2);
        ref.setPosition(value.x, value.y, value.z);
    }
    if (definition.target !== void null) {
        value = this.calculateXyz(time, definition, definition.target, 0, 0, 0);
        ref.setLookAt(value.x, value.y, value.z);
    }
    if (definition.up !== void null) {
        value = this.calculateXyz(time, definition, definition.up, 0, 1, 0);
        ref.setUpVector(value.x, value.y, value.z);
    }
    Player.followObject(definition, "positionObject", "cameraRelativePosition", function(ptr) {
        ref.setPositionObject(ptr);
    });
    Player.followObject(definition, "targetObject", "cameraRelativeTarget", function(ptr) {
        ref.setTargetObject(ptr);
    });
    new Graphics().viewReset();
};

Player.followObject = function(definition, objectKey, relativeKey, setter) {
    if (definition[objectKey] !== void null) {
        setter(definition[objectKey].ptr);
    } else {
        setter();
        if (definition[relativeKey] !== void null) {
            definition[objectKey] = getObjectFromMemory(definition[relativeKey]);
        }
    }
};
