// CatmullRomSpline: a smooth path through a list of {x, y, z} points (a uniform Catmull-Rom
// spline), sampled `precision` times per segment, for camera and object paths.

var CatmullRomSpline = function() {
    this.outputPath = null;
};

CatmullRomSpline.prototype.interpolate = function(path, i, p) {
    var last = path.length - 1;
    var p0 = path[Math.max(0, i - 1)];
    var p1 = path[i];
    var p2 = path[Math.min(i + 1, last)];
    var p3 = path[Math.min(i + 2, last)];
    var p2x = p * p;
    var p3x = p2x * p;
    var w0 = -0.5 * p3x + p2x - 0.5 * p;
    var w1 = 1.5 * p3x - 2.5 * p2x + 1;
    var w2 = -1.5 * p3x + 2 * p2x + 0.5 * p;
    var w3 = 0.5 * p3x - 0.5 * p2x;
    return {
        x: w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x,
        y: w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y,
        z: w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z
    };
};

// Each segment's end is sampled again as the next segment's start, so a path of n points
// gives (n - 1) * precision points.
CatmullRomSpline.prototype.calculateSpline = function(path, precision) {
    if (!Utils.isArray(path) || path.length < 3) {
        loggerError("Spline path must be an array that contains vector data");
        return [];
    }
    var output = [];
    // One sample per segment would divide by zero: it is the segment's start.
    var steps = precision - 1;
    for (var i = 0; i < path.length - 1; i++) {
        for (var j = 0; j < precision; j++) {
            output.push(this.interpolate(path, i, steps > 0 ? j / steps : 0));
        }
    }
    this.outputPath = output;
    return output;
};

CatmullRomSpline.prototype.getSpline = function() {
    return this.outputPath;
};
