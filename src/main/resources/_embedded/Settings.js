// Compatibility layer loaded before the engine publishes its settings: old logging names, the
// alignment constants, placeholders for retired engine functions and a stand-in Settings object
// that the published settings replace as a whole.

function debugErrorPrint(message) {
    loggerError(message);
}

function debugWarningPrint(message) {
    loggerWarning(message);
}

function debugInfoPrint(message) {
    loggerInfo(message);
}

function debugPrint(message) {
    loggerDebug(message);
}

function threadWaitAsyncCalls() {
}

// Retired engine functions that old demo definitions and the resource wrappers still call; the
// engine registers none of these names, so calls land here and only log.
(function(global) {
    var retired = [
        "loadObjectBasicShape",
        "useObjectLighting",
        "useSimpleColors",
        "useObjectCamera",
        "fboStoreDepth",
        "fboSetDimensions",
        "timerSetTargetFps",
        "addPlayerEffect",
        "addPlayerScene",
        "convertTimeToSeconds",
        "fboSetRenderDimensions",
        "getObjectFromMemory",
        "lightSetPositionObject",
        "setCameraPositionObject",
        "setCameraTargetObject"
    ];
    function notImplemented(name) {
        return function() {
            loggerWarning(name + " not implemented");
        };
    }
    for (var i = 0; i < retired.length; i++) {
        global[retired[i]] = notImplemented(retired[i]);
    }
})(this);

var Constants = {
    Align: {
        NONE: 0,
        CENTER: 1,
        HORIZONTAL: 2,
        VERTICAL: 3,
        LEFT: 4,
        RIGHT: 5
    }
};

var Settings = function() {
};

Settings.sceneVariables = {};

Settings.processVariables = function() {
};

Settings.processDemoScript = function() {
};

Settings.processPlayer = function() {
};
