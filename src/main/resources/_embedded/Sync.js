// Sync: named timing definitions that drive animations. A pattern definition repeats a list of
// sync points every "end" seconds; a track definition follows a track of the sync-tracker
// editor. Each synced animation gets a progress from 0 to 1 and the points' start, run and end
// functions.

var Sync = {};

Sync.syncDefinitions = {};

Sync.addSync = function(definitions) {
    var list = Utils.isArray(definitions) ? definitions : [definitions];
    var start = 0;
    var end = 0;
    var duration = 0;
    for (var i = 0; i < list.length; i++) {
        var definition = list[i];
        Utils.setTimeVariables(definition, start, end, duration);
        start = definition.start;
        end = definition.end;
        duration = end - start;
        if (definition.type === "rocket") {
            definition.ref = syncEditorGetTrack(definition.name);
            loggerTrace("Rocket sync track '" + definition.name + "'/'" + definition.ref.ptr + "' added");
        }
        if (definition.pattern === void null) {
            definition.pattern = definition.ref === void null ? [{"start": start, "duration": duration}] : [{}];
        }
        Utils.preprocessTimeAnimation(start, duration, end, definition.pattern);
        for (var j = 0; j < definition.pattern.length; j++) {
            definition.pattern[j].started = false;
        }
        Sync.syncDefinitions[definition.name] = definition;
    }
};

Sync.getSyncValue = function(name) {
    var definition = Sync.syncDefinitions[name];
    if (definition === void null || definition.ref === void null) {
        loggerWarning("Sync track not found '" + name + "'");
        return 0;
    }
    return Sync.trackValue(definition);
};

// A track without data (no sync files and no editor) has no engine track: it reads 0.
Sync.trackValue = function(definition) {
    return definition.ref.ptr === void null ? 0 : syncEditorGetTrackCurrentValue(definition.ref.ptr);
};

Sync.callSyncFunction = function(ownFunction, sharedFunction, animation) {
    var code = ownFunction !== void null ? ownFunction : sharedFunction;
    if (code !== void null) {
        Sync.runCode(code, animation);
    }
};

// Sync functions are code texts (or plain functions) of the animation.
Sync.runCode = function(code, animation) {
    if (Utils.isFunction(code)) {
        code(animation);
    } else {
        Utils.evaluateVariable(animation, code);
    }
};

Sync.calculateAnimationSync = function(time, animation) {
    if (animation.sync === void null) {
        return;
    }
    var definition = Sync.syncDefinitions[animation.sync.name];
    if (definition === void null) {
        return;
    }
    animation.sync.progress = 0;
    if (definition.ref !== void null) {
        animation.sync.progress = Sync.trackValue(definition);
        if (!definition.started && definition.syncStartFunction !== void null) {
            Sync.runCode(definition.syncStartFunction, animation);
            definition.started = true;
        }
        if (definition.syncRunFunction !== void null) {
            Sync.runCode(definition.syncRunFunction, animation);
        }
        return;
    }
    // A definition without times would repeat every 0 seconds: no point is ever active, and
    // the remainder of a division by zero must not reach the progress.
    if (!(definition.end > 0)) {
        return;
    }
    var syncTime = time % definition.end;
    var points = definition.pattern;
    for (var i = 0; i < points.length; i++) {
        var point = points[i];
        if (point.start <= syncTime && syncTime < point.end) {
            var progress = point.duration > 0 ? (syncTime - point.start) / point.duration : 1.0;
            animation.sync.progress = Math.min(progress, 1.0);
            if (!point.started) {
                point.started = true;
                point.startTime = time;
                Sync.callSyncFunction(point.syncStartFunction, definition.syncStartFunction, animation);
            }
            Sync.callSyncFunction(point.syncRunFunction, definition.syncRunFunction, animation);
        }
        if (point.started && (time >= point.startTime + point.duration || point.startTime > time)) {
            point.started = false;
            animation.sync.progress = 0;
            Sync.callSyncFunction(point.syncEndFunction, definition.syncEndFunction, animation);
        }
    }
};
