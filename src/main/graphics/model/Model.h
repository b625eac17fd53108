// A 3D model file: meshes and materials imported from a scene file, drawn by walking
// the file's node tree with each node's transformation, animated by demo time when the
// file carries node animations. Cached by the model manager; one implementation,
// ModelAssimp.
#pragma once

#include "io/File.h"
#include "script/ScriptObjectRegistry.h"

#include <string>

class Material;
class Mesh;

class Model : public File {
public:
    explicit Model(const std::string &path) : File(path) {}
    ~Model() override = default;

    // The entry at that index, or none outside the list.
    virtual Material *getMaterial(size_t index) = 0;
    virtual Mesh *getMesh(size_t index) = 0;
    // The first mesh of that name, or none.
    virtual Mesh *findMesh(const std::string &name) = 0;
    // The model takes ownership.
    virtual void addMaterial(Material *material) = 0;
    virtual void addMesh(Mesh *mesh) = 0;
    // Draws the scene at a demo time in seconds (the player's clock), which drives
    // the node animations.
    virtual void draw(double demoSeconds) = 0;
    // Imports the file again, replacing meshes and materials; true on success.
    virtual bool load() = 0;
    using File::load;


private:
    ScriptObjectRegistration registration{this, ScriptObjectKind::Model};
};
