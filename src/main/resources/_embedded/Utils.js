// Shared helpers of the script library: clamping and mixing, type tests, code values in
// animation definitions, JSON copies that keep engine pointers, and the time defaults of
// definitions and keyframe lists. Uses the engine's getSceneTimeFromStart, random and loggerDebug.

// Definitions name files by suffix; this form is what the library has always relied on.
String.prototype.endsWith = function(suffix) {
    var text = String(this);
    var search = String(suffix);
    return text.indexOf(search, text.length - search.length) !== -1;
};

var Utils = {};

Utils.clamp = function(value) {
    return Utils.clampRange(value, 0.0, 1.0);
};

Utils.clampRange = function(value, min, max) {
    return Math.min(Math.max(value, min), max);
};

Utils.mix = function(a, b, percent) {
    return a + (b - a) * percent;
};

Utils.calculateProgress = function(start, duration, noClamp) {
    var progress = (getSceneTimeFromStart() - start) / duration;
    if (noClamp !== true) {
        progress = Utils.clamp(progress);
    }
    return progress;
};

Utils.debugPrintStackTrace = function() {
    var lines = [];
    // Position -1 is Duktape.act itself and -2 this function: the trace starts at the caller.
    for (var position = -3; ; position--) {
        var entry = Duktape.act(position);
        if (entry === void null) {
            break;
        }
        var name = entry["function"] ? entry["function"].name : void null;
        if (!name) {
            continue;
        }
        lines.push("\tstack: " + position + ", function: " + name + ", line: " + entry.lineNumber +
            ", info: " + Duktape.enc("jx", entry));
    }
    if (lines.length > 0) {
        loggerDebug("stack trace:\n" + lines.join("\n"));
    }
};

Utils.isArray = function(value) {
    return value !== null && value !== void null && value.constructor === Array;
};

Utils.isObject = function(value) {
    return value !== null && typeof value === "object";
};

Utils.isEmptyObject = function(value) {
    return Utils.isObject(value) && Object.getOwnPropertyNames(value).length === 0;
};

Utils.isFunction = function(value) {
    return typeof value === "function";
};

Utils.isString = function(value) {
    return typeof value === "string" || value instanceof String;
};

Utils.isNumeric = function(value) {
    return !isNaN(parseFloat(value)) && isFinite(value);
};

Utils.isVideo = function(name) {
    var text = String(name);
    return text.endsWith(".ogv") || text.endsWith(".ogg");
};

// A text starting with "{" is the body of a function of the animation definition; its result
// is the value. Anything else is the value itself.
// Definitions are evaluated every frame: each text is compiled once.
Utils.compiledCode = {};

Utils.evaluateVariable = function(animation, value) {
    if (Utils.isString(value) && value.charAt(0) === "{") {
        var text = String(value);
        var code = Utils.compiledCode[text];
        try {
            if (code === void null) {
                code = new Function("animation", text);
                Utils.compiledCode[text] = code;
            }
            return code(animation);
        } catch (e) {
            throw Utils.markCodeError(e, animation, text);
        }
    }
    return value;
};

// Code made from a text has no file of its own: an error in it would point nowhere in the
// demo. It is marked with the key that holds the text, its line there, the definition, and
// where the demo's own text added that definition; the engine's error report reads these.
// Code that runs code leaves the innermost mark.
Utils.markCodeError = function(error, animation, text) {
    if (!Utils.isObject(error) || error.definitionCode !== void null) {
        return error;
    }
    try {
        var key = Utils.findCodeKey(animation, text) || "code";
        var line = error.fileName === "compile" && error.lineNumber > 0 ? " line " + error.lineNumber : "";
        error.definitionCode = key + line + " of " + Utils.describeDefinition(animation);
        var site = Utils.isObject(animation) ? animation.addedAt : void null;
        if (Utils.isObject(site)) {
            error.definitionFile = site.file;
            error.definitionLine = site.line;
        }
    } catch (ignored) {
        // A value that takes no properties is reported as it is.
    }
    return error;
};

// The key of a definition, or of one of its keyframes or sub-objects, that holds the text.
Utils.findCodeKey = function(definition, text) {
    if (!Utils.isObject(definition)) {
        return void null;
    }
    for (var key in definition) {
        var value = definition[key];
        if (value === text) {
            return key;
        }
        if (!Utils.isObject(value) || key === "ref" || key === "multiTexRef") {
            continue;
        }
        for (var inner in value) {
            var item = value[inner];
            if (item === text) {
                return key + "." + inner;
            }
            if (Utils.isObject(item)) {
                for (var name in item) {
                    if (item[name] === text) {
                        return key + (Utils.isArray(value) ? "[" + inner + "]." : "." + inner + ".") + name;
                    }
                }
            }
        }
    }
    return void null;
};

// A definition by its layer and the resource it draws; a scene by its name.
Utils.describeDefinition = function(definition) {
    if (!Utils.isObject(definition)) {
        return "a definition";
    }
    if (typeof Scene === "function" && definition instanceof Scene) {
        return "scene '" + definition.name + "'";
    }
    var kind = definition.scene !== void null ? "timeline entry" : "definition";
    var text = definition.layer !== void null ? "the " + kind + " in layer " + definition.layer : "a " + kind;
    var resource = Utils.definitionResource(definition);
    return resource !== void null ? text + " (" + resource + ")" : text;
};

Utils.definitionResource = function(definition) {
    var quoted = function(kind, name) {
        return Utils.isString(name) ? kind + " '" + name + "'" : kind;
    };
    if (definition.scene !== void null) {
        return quoted("scene", definition.scene);
    }
    if (definition.object !== void null) {
        return quoted("object", definition.object);
    }
    if (definition.image !== void null) {
        var image = Utils.isArray(definition.image) ? definition.image[0] : definition.image;
        return quoted("image", Utils.isObject(image) ? image.name : image);
    }
    if (Utils.isObject(definition.text)) {
        return quoted("text", definition.text.string);
    }
    if (Utils.isObject(definition.fbo)) {
        return quoted("fbo", definition.fbo.name);
    }
    if (Utils.isObject(definition.light)) {
        return "light " + definition.light.index;
    }
    if (definition.camera !== void null) {
        return "camera";
    }
    return void null;
};

// A script file of the demo maker's: the library's own files are compiled in under
// "_embedded/", and code made from a text has no ".js" name.
Utils.isDemoFile = function(file) {
    return Utils.isString(file) && /\.js$/i.test(file) && file.indexOf("_embedded/") !== 0;
};

// The innermost place in the demo's own files that called into the library, as
// {"file", "line"}; undefined when the call did not come from there.
Utils.demoCallSite = function() {
    if (typeof Duktape !== "object" || typeof Duktape.act !== "function") {
        return void null;
    }
    for (var level = -2; ; level--) {
        var entry = Duktape.act(level);
        if (entry === void null) {
            return void null;
        }
        if (entry.function !== void null && Utils.isDemoFile(entry.function.fileName)) {
            return {"file": entry.function.fileName, "line": entry.lineNumber};
        }
    }
};

// Remembers where the demo added a definition, out of sight of its keys and of JSON.
Utils.rememberDemoCallSite = function(definition) {
    var site = Utils.demoCallSite();
    if (site !== void null && Utils.isObject(definition) && Object.isExtensible(definition)) {
        Object.defineProperty(definition, "addedAt", {"value": site, "writable": true, "configurable": true});
    }
};

// " (added at <file>:<line>)" for a definition whose origin is known, else "".
Utils.addedAtText = function(definition) {
    var site = Utils.isObject(definition) ? definition.addedAt : void null;
    return Utils.isObject(site) ? " (added at " + site.file + ":" + site.line + ")" : "";
};

// An error as text for the log: where in the demo's files it was raised, when it was there,
// and the definition code it came from.
Utils.describeError = function(error) {
    var text = String(error);
    if (!Utils.isObject(error)) {
        return text;
    }
    if (Utils.isDemoFile(error.fileName) && error.lineNumber > 0) {
        text = error.fileName + ":" + error.lineNumber + ": " + text;
    }
    if (error.definitionCode !== void null) {
        text += " (in " + error.definitionCode + ")";
    }
    return text;
};

// Engine pointers do not survive JSON, so the two places where definitions keep them are
// carried over by hand.
Utils.deepCopyJson = function(object) {
    var copy = JSON.parse(JSON.stringify(object));
    if (object.ptr !== void null) {
        copy.ptr = object.ptr;
    }
    if (Utils.isObject(object.ref) && object.ref.ptr !== void null && Utils.isObject(copy.ref)) {
        copy.ref.ptr = object.ref.ptr;
    }
    return copy;
};

Utils.getRandomArrayIndex = function(array) {
    if (!array || !array.length) {
        return void null;
    }
    return Math.floor(random() * array.length);
};

Utils.setTimeVariables = function(item, start, end, duration) {
    var keys = ["start", "duration", "end"];
    for (var i = 0; i < keys.length; i++) {
        if (Utils.isString(item[keys[i]])) {
            item[keys[i]] = convertTimeToSeconds(item[keys[i]]);
        }
    }
    if (item.start === void null) {
        item.start = start;
    }
    if (item.duration === void null) {
        if (item.end !== void null) {
            item.duration = item.end - item.start;
        } else if (duration !== void null) {
            item.duration = duration;
            item.end = item.start + item.duration;
        }
    }
    if (item.end === void null && item.duration !== void null) {
        item.end = item.start + item.duration;
    }
};

// A keyframe without times starts where the previous one ended and lasts as long as it did.
Utils.preprocessTimeAnimation = function(start, duration, end, list) {
    if (!list) {
        return;
    }
    for (var i = 0; i < list.length; i++) {
        var keyframe = list[i];
        Utils.setTimeVariables(keyframe, start, end, duration);
        start = keyframe.end;
        duration = keyframe.duration;
        end = start + duration;
    }
};
