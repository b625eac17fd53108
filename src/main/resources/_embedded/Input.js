// Object-style access to the engine's input: the user-exit flag, event polling and the map
// of pressed keys. The start menu ends itself through it.

var Input = function() {
};

Input.prototype.setUserExit = function(userExit) {
    inputSetUserExit(userExit);
};

Input.prototype.isUserExit = function() {
    return inputIsUserExit();
};

Input.prototype.pollEvents = function() {
    return inputPollEvents();
};

Input.prototype.getPressedKeyMap = function() {
    return inputGetPressedKeyMap();
};
