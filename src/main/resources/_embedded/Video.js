// Video: a script object over the textured quad of an Ogg Theora video. Each method forwards
// to the video's global function with the quad pointer first.

var Video = function() {
    this.ptr = void null;
    this.id = void null;
    this.filename = void null;
};

Video.prototype.load = function(filename) {
    var video = videoLoad(filename);
    this.ptr = video.ptr;
    this.id = video.id;
    this.filename = filename;
    return this;
};

Video.prototype.setStartTime = function(seconds) {
    videoSetStartTime(this.ptr, seconds);
};

Video.prototype.setFps = function(fps) {
    videoSetFps(this.ptr, fps);
};

Video.prototype.setSpeed = function(speed) {
    videoSetSpeed(this.ptr, speed);
};

Video.prototype.setLoop = function(loop) {
    videoSetLoop(this.ptr, loop);
};

Video.prototype.play = function() {
    videoPlay(this.ptr);
};

Video.prototype.draw = function() {
    videoDraw(this.ptr);
};
