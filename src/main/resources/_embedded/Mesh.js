// Mesh: a script object over a mesh that the script owns: built vertex by vertex, generated,
// drawn and deleted from script. A mesh the engine could not make leaves `ptr` undefined and
// logs an error; the demo goes on and the mesh functions ignore the missing pointer.

var Mesh = function() {
    var mesh = meshNew();
    this.ptr = mesh !== void null && mesh !== null ? mesh.ptr : void null;
    if (this.ptr === void null) {
        loggerError("Could not initialize Mesh");
    }
};

Mesh.prototype.setMaterialTexture = function(texture, unit) {
    meshMaterialSetTexture(this.ptr, texture.ptr, unit === void null ? 0 : unit);
};

Mesh.prototype.setFaceDrawType = function(type) {
    meshSetFaceDrawType(this.ptr, type);
};

Mesh.prototype.addVertex = function(x, y, z) {
    meshAddVertex(this.ptr, x, y, z);
};

Mesh.prototype.addNormal = function(x, y, z) {
    meshAddNormal(this.ptr, x, y, z);
};

Mesh.prototype.addTexCoord = function(u, v) {
    meshAddTexCoord(this.ptr, u, v);
};

Mesh.prototype.generate = function() {
    meshGenerate(this.ptr);
};

Mesh.prototype["delete"] = function() {
    meshDelete(this.ptr);
};

Mesh.prototype.draw = function(begin, end) {
    meshDraw(this.ptr, begin === void null ? 0.0 : begin, end === void null ? 1.0 : end);
};
