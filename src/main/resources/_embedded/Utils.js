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
        if (code === void null) {
            code = new Function("animation", text);
            Utils.compiledCode[text] = code;
        }
        return code(animation);
    }
    return value;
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
