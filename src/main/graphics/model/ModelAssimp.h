// Models imported with Assimp: OBJ, Blender and COLLADA files turned into engine meshes
// and materials, with the file's node tree, node animations, and its lights and
// cameras logged.
#pragma once

#include "graphics/model/Model.h"
#include "graphics/model/ModelAnimation.h"
#include "io/MemoryManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AssimpLibrary;
struct aiCamera;
struct aiLight;
struct aiMaterial;
struct aiMesh;
struct aiNode;
struct aiScene;
class Texture;

class ModelAssimp : public Model {
public:
    // The deepest node hierarchy a model may have, and the most nodes a COLLADA file's
    // instanced nodes may expand to; far beyond what a demo needs, well within what the
    // import library's recursion can take.
    static constexpr size_t MAX_NODE_DEPTH = 256;
    static constexpr uint64_t MAX_NODE_COUNT = 100000;

    static ModelAssimp *newInstance(const std::string &path);
    ~ModelAssimp() override;

    // "obj", "blend" or "dae" (case does not matter) that the import library reads.
    bool isSupported() const override;
    // A scene has been imported.
    bool isLoaded() const override;
    // A failed import leaves the previous one in place. A hierarchy deeper than
    // MAX_NODE_DEPTH is refused (for COLLADA, before the import library reads it).
    bool load() override;
    void draw(double demoSeconds) override;

    Material *getMaterial(size_t index) override;
    Mesh *getMesh(size_t index) override;
    Mesh *findMesh(const std::string &name) override;
    void addMaterial(Material *material) override;
    void addMesh(Mesh *mesh) override;
    size_t getMaterialCount() const { return materials.size(); }
    size_t getMeshCount() const { return meshes.size(); }
    // Deletes every mesh and material.
    void clear();

    const aiScene *getScene() const;
    // A node's transformation at a demo time: its own, with the animation channels of
    // the same name applied in order.
    NodeTransform getNodeTransform(const aiNode &node, double demoSeconds) const;
    // The import switches of the demo's model settings as Assimp post-processing flags.
    static unsigned int getImportFlags();

private:
    explicit ModelAssimp(const std::string &path);

    void handleMaterial(const AssimpLibrary &library, const aiMaterial &material);
    // Gives the scene back to the import library.
    void releaseScene();
    // The texture a material names: an image found under the project path or beside the
    // model, inside the project, or a framebuffer's colour texture ("name.color.fbo");
    // else none.
    Texture *findTexture(const std::string &texturePath);
    void handleMesh(const aiMesh &mesh, unsigned int &faces);
    void handleLight(const aiLight &light);
    void handleCamera(const aiCamera &camera);
    void checkAnimations();
    void drawNodes(const aiNode &root, double demoSeconds);

    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Mesh>> meshes;
    // The scene's meshes by their index in the file; none for one that failed to
    // generate, so that nodes still find the right ones.
    std::vector<Mesh *> sceneMeshes;
    // The imported scene, owned by the import library until released.
    const aiScene *scene = nullptr;
};

// The model manager creates Assimp models (unloaded: callers load).
template <> struct MemoryManagerTraits<Model> {
    static constexpr const char *name = "Model";
    static Model *newInstance(const std::string &name) { return ModelAssimp::newInstance(name); }
};
