// Importing a scene file into meshes and materials, and drawing its node tree.
#include "graphics/model/ModelAssimp.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Camera.h"
#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/Light.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Texture.h"
#include "graphics/model/AssimpCustomLogStream.h"
#include "graphics/model/AssimpLibrary.h"
#include "graphics/model/ColladaNodeScan.h"
#include "math/TransformationMatrixGlm.h"

#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <new>
#include <utility>

namespace {

// Pairs a boolean member of ModelSettings with the import flag it turns on.
struct ImportSwitch {
    bool ModelSettings::*setting;
    unsigned int flag;
};

// Adding an import option takes one entry here; getImportFlags walks this table.
const ImportSwitch IMPORT_SWITCHES[] = {
    {&ModelSettings::joinIdenticalVertices, aiProcess_JoinIdenticalVertices},
    {&ModelSettings::triangulate, aiProcess_Triangulate},
    {&ModelSettings::generateNormals, aiProcess_GenSmoothNormals},
    {&ModelSettings::validate, aiProcess_ValidateDataStructure},
    {&ModelSettings::removeRedundant, aiProcess_RemoveRedundantMaterials},
    {&ModelSettings::fixInvalidData, aiProcess_FindInvalidData},
    {&ModelSettings::optimizeMeshes, aiProcess_OptimizeMeshes},
    {&ModelSettings::optimizeGraph, aiProcess_OptimizeGraph},
};

// For one kind of texture: the import library's type to ask the material for, the engine type set
// on the texture found, and the material unit it is bound to.
struct MaterialTexture {
    aiTextureType type;
    TextureType engineType;
    uint32_t unit;
};

// In the order they are taken from a material.
const MaterialTexture MATERIAL_TEXTURES[] = {
    {aiTextureType_NORMALS, TEXTURE_TYPE_NORMAL, 3},
    {aiTextureType_DIFFUSE, TEXTURE_TYPE_DIFFUSE, 0},
    {aiTextureType_SPECULAR, TEXTURE_TYPE_SPECULAR, 2},
    {aiTextureType_AMBIENT, TEXTURE_TYPE_AMBIENT, 1},
};

// A texture named "glow.color.fbo" takes the colour texture of the FBO named "glow": the name is
// cut at its first dot.
const char *const FBO_TEXTURE_SUFFIX = ".color.fbo";

// The scene formats models come in. The import library reads many more, but those are
// neither needed nor as well trodden.
const char *const MODEL_EXTENSIONS[] = {"obj", "blend", "dae"};

// Why a COLLADA file is refused before the import library sees it, or empty. The
// library parses and builds the node hierarchy recursively: a file deep enough, or one
// whose node instances itself, would overflow the stack inside it.
std::string checkColladaHierarchy(const std::string &path) {
    // The whole file is read into memory for the scan's single pass.
    std::ifstream in(path, std::ios::binary);
    const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const ColladaNodeScan scan =
        scanColladaNodes(document.data(), document.size(), ModelAssimp::MAX_NODE_DEPTH, ModelAssimp::MAX_NODE_COUNT);
    // An empty result means the file may be imported.
    return scan.isAccepted() ? std::string() : scan.problem + ", refused before import";
}

// Levels of the imported node tree below its root (a COLLADA file's visual scene),
// counted without recursion.
size_t nodeDepth(const aiNode &root) {
    // The root is level 0, so a root with one child that has one child gives 2. The stack's order
    // does not matter, only the largest depth seen.
    size_t deepest = 0;
    std::vector<std::pair<const aiNode *, size_t>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (unsigned int i = 0; i < node->mNumChildren; i++) {
            pending.emplace_back(node->mChildren[i], depth + 1);
        }
    }
    return deepest;
}

// Characters go through unsigned char because std::tolower must not be given negative values other
// than EOF.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Files written on Windows name their textures with backslashes.
std::string normalisePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The primitive that faces of this many indices make.
int32_t faceDrawType(unsigned int indexCount) {
    // Only 1 and 2 differ; any other count, 0 and counts above 3 included, gives triangles.
    switch (indexCount) {
    case 1:
        return MESH_POINTS;
    case 2:
        return MESH_LINES;
    default:
        return MESH_TRIANGLES;
    }
}

}  // namespace

ModelAssimp *ModelAssimp::newInstance(const std::string &path) {
    // Allocation failure returns null instead of throwing, so callers must check.
    return new (std::nothrow) ModelAssimp(path);
}

ModelAssimp::ModelAssimp(const std::string &path) : Model(path) {
    LOG_INFO("Model init: '%s'", getFilePath().c_str());
}

ModelAssimp::~ModelAssimp() {
    // The model's own meshes and materials go first, then the imported scene goes back to the
    // library.
    clear();
    releaseScene();
}

// The scene is released only while the library is available; scene is null afterwards in every
// case, so a second call does nothing.
void ModelAssimp::releaseScene() {
    const AssimpLibrary *library = assimpLibrary();
    if (scene && library) {
        library->releaseImport(scene);
    }
    scene = nullptr;
}

bool ModelAssimp::isSupported() const {
    // Two checks, both on the lowercased extension: it must be one of the formats above, and the
    // import library's extension list must contain it, found by substring search.
    const std::string extension = lowerCase(getExtension());
    if (std::find(std::begin(MODEL_EXTENSIONS), std::end(MODEL_EXTENSIONS), extension) == std::end(MODEL_EXTENSIONS)) {
        return false;
    }
    const AssimpLibrary *library = assimpLibrary();
    if (!library) {
        return false;
    }
    aiString list;
    library->getExtensionList(&list);
    const std::string supported = list.C_Str();
    if (supported.find(extension) == std::string::npos) {
        LOG_WARNING("File format that should be supported is not supported! supportedExtensions:'%s', file:'%s'",
                    supported.c_str(), getFilePath().c_str());
        return false;
    }
    return true;
}

// Stays true after a later load fails, since a failed import keeps the previous scene.
bool ModelAssimp::isLoaded() const { return scene != nullptr; }

const aiScene *ModelAssimp::getScene() const { return scene; }

unsigned int ModelAssimp::getImportFlags() {
    // Settings are read on each call, so a changed option applies at the next load. With only
    // triangulate and validate set, the result is aiProcess_Triangulate |
    // aiProcess_ValidateDataStructure.
    const ModelSettings &settings = DemoSettings::getInstance().graphics.model;
    unsigned int flags = 0;
    for (const ImportSwitch &entry : IMPORT_SWITCHES) {
        if (settings.*entry.setting) {
            flags |= entry.flag;
        }
    }
    return flags;
}

bool ModelAssimp::load() {
    const char *path = getFilePath().c_str();
    if (!beginLoad()) {
        return false;
    }
    // Compared lowercased, so ".DAE" files are scanned too. The scan runs before the import
    // library is touched, because the overflow would happen inside it.
    if (lowerCase(getExtension()) == "dae") {
        const std::string problem = checkColladaHierarchy(getFilePath());
        if (!problem.empty()) {
            LOG_ERROR("Could not load file. file:'%s', error:%s", path, problem.c_str());
            return false;
        }
    }
    const AssimpLibrary *library = assimpLibrary();
    if (!library) {
        LOG_ERROR("Could not load file. file:'%s', error:the import library is missing", path);
        return false;
    }
    // Installed before each import so the library's messages reach the demo's log.
    AssimpCustomLogStream::install(*library);

    // A new import each time: one that fails (a file saved halfway, say) leaves the
    // previous scene and its meshes to draw.
    const aiScene *imported = library->importFile(getFilePath().c_str(), getImportFlags());
    if (!imported) {
        LOG_ERROR("Could not load file. file:'%s', error:%s", path, library->getErrorString());
        return false;
    }
    // Given back unless it replaces the model's scene.
    std::unique_ptr<const aiScene, decltype(library->releaseImport)> pending(imported, library->releaseImport);
    // A scene without meshes or without a root node is refused; the previous scene stays.
    if (imported->mNumMeshes == 0 || !imported->mRootNode) {
        LOG_WARNING("No meshes found in the object, can't load. file:'%s'", path);
        return false;
    }
    // Formats other than COLLADA are not scanned beforehand; what they built is held to
    // the same limit.
    const size_t depth = nodeDepth(*imported->mRootNode);
    // Checked before anything is replaced, so a refused file also leaves the previous model
    // drawable.
    if (depth > MAX_NODE_DEPTH) {
        LOG_ERROR("Could not load file. file:'%s', error:node hierarchy %zu levels deep, more than the %zu levels a "
                  "model may have",
                  path, depth, MAX_NODE_DEPTH);
        return false;
    }
    // Only now is the old model dropped. Materials come before meshes because handleMesh looks
    // them up by the scene's material index.
    clear();
    releaseScene();
    scene = pending.release();

    for (unsigned int i = 0; i < scene->mNumMaterials; i++) {
        handleMaterial(*library, *scene->mMaterials[i]);
    }
    unsigned int faces = 0;
    // Each scene mesh adds exactly one sceneMeshes entry, in order, so sceneMeshes[i] matches
    // scene->mMeshes[i], the index that nodes use when drawing.
    for (unsigned int i = 0; i < scene->mNumMeshes; i++) {
        handleMesh(*scene->mMeshes[i], faces);
    }
    // Lights and cameras are built and logged; the model keeps neither.
    for (unsigned int i = 0; i < scene->mNumLights; i++) {
        handleLight(*scene->mLights[i]);
    }
    for (unsigned int i = 0; i < scene->mNumCameras; i++) {
        handleCamera(*scene->mCameras[i]);
    }
    if (scene->mNumAnimations == 0) {
        LOG_TRACE("No animation data in the object. file:'%s'", path);
    } else {
        // Only warns; channels without keys are skipped when drawing anyway.
        checkAnimations();
    }
    // Dumping every mesh happens only at debug level or finer.
    if (LoggerSettings::getInstance().logLevel <= LOG_LEVEL_DEBUG) {
        for (const auto &mesh : meshes) {
            mesh->print();
        }
    }
    LOG_INFO("Loaded 3d object. file:'%s', totalFaces:%u, materials:%d, meshes:%u, lights:%u, cameras:%u, "
             "animations:%u, ptr:%p",
             path, faces, scene->mNumMaterials, scene->mNumMeshes, scene->mNumLights, scene->mNumCameras,
             scene->mNumAnimations, static_cast<void *>(this));
    return true;
}

// sceneMeshes holds plain pointers into meshes and must be emptied with it; materials are emptied
// after the meshes that were given them.
void ModelAssimp::clear() {
    meshes.clear();
    sceneMeshes.clear();
    materials.clear();
}

Material *ModelAssimp::getMaterial(size_t index) {
    return index < materials.size() ? materials[index].get() : nullptr;
}

Mesh *ModelAssimp::getMesh(size_t index) { return index < meshes.size() ? meshes[index].get() : nullptr; }

// Linear search; meshes added through addMesh after a load are searched too.
Mesh *ModelAssimp::findMesh(const std::string &name) {
    for (const auto &mesh : meshes) {
        if (mesh->getName() == name) {
            return mesh.get();
        }
    }
    return nullptr;
}

void ModelAssimp::addMaterial(Material *material) { materials.emplace_back(material); }

void ModelAssimp::addMesh(Mesh *mesh) { meshes.emplace_back(mesh); }

// Resolution order: an existing file, which must be PNG and comes through the image manager;
// otherwise a name with the FBO suffix; otherwise null. An existing file that is not PNG returns
// null without trying the FBO rule.
Texture *ModelAssimp::findTexture(const std::string &texturePath) {
    const char *path = getFilePath().c_str();
    const std::string name = normalisePath(texturePath);

    // The name as the model file writes it is a file name of the demo like any other:
    // it resolves against the project (then the working directory), never against the
    // model's own directory.
    File file(name);
    if (file.isFile()) {
        if (lowerCase(file.getExtension()) != "png") {
            LOG_WARNING("Texture format not supported, only PNG images are. file:'%s', path:'%s'", path,
                        name.c_str());
            return nullptr;
        }
        if (Image *image = MemoryManager<Image>::getInstance().getResource(name, false)) {
            // The image is loaded when it has no texture yet or reports itself modified. A failed
            // load still returns whatever texture the image has, possibly null, which
            // handleMaterial replaces with the default.
            if ((!image->getTexture() || image->modified()) && !image->load(false)) {
                LOG_WARNING("Image not loaded, texture not added to material. file:'%s', path:'%s'", path,
                            name.c_str());
            }
            return image->getTexture();
        }
    }

    const size_t dot = name.find('.');
    if (dot != std::string::npos && name.substr(dot) == FBO_TEXTURE_SUFFIX) {
        Fbo *fbo = MemoryManager<Fbo>::getInstance().getResource(name.substr(0, dot), false);
        // The FBO's textures are created on first use as a material texture.
        if (fbo && !fbo->getColorTexture()) {
            fbo->generate();
        }
        return fbo ? fbo->getColorTexture() : nullptr;
    }
    LOG_WARNING("Image not found, texture not added to material. file:'%s', path:'%s'", path, name.c_str());
    return nullptr;
}

// Colours missing from the material keep the Material's defaults; those found are always given
// alpha 1.0.
void ModelAssimp::handleMaterial(const AssimpLibrary &library, const aiMaterial &source) {
    auto material = std::make_unique<Material>();
    aiString name;
    if (library.getMaterialString(&source, AI_MATKEY_NAME, &name) == AI_SUCCESS) {
        material->setName(name.C_Str());
    }
    aiColor4D color;
    if (library.getMaterialColor(&source, AI_MATKEY_COLOR_DIFFUSE, &color) == AI_SUCCESS) {
        material->setDiffuse(color.r, color.g, color.b, 1.0);
    }
    if (library.getMaterialColor(&source, AI_MATKEY_COLOR_SPECULAR, &color) == AI_SUCCESS) {
        material->setSpecular(color.r, color.g, color.b, 1.0);
    }
    if (library.getMaterialColor(&source, AI_MATKEY_COLOR_AMBIENT, &color) == AI_SUCCESS) {
        material->setAmbient(color.r, color.g, color.b, 1.0);
    }

    // Only the first texture (index 0) of each type is used.
    for (const MaterialTexture &entry : MATERIAL_TEXTURES) {
        if (library.getMaterialTextureCount(&source, entry.type) == 0) {
            continue;
        }
        aiString texturePath;
        if (library.getMaterialTexture(&source, entry.type, 0, &texturePath, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr) != AI_SUCCESS) {
            LOG_DEBUG("Type %d has textures but no texture could be loaded. file:'%s'", static_cast<int>(entry.type),
                      getFilePath().c_str());
            continue;
        }
        Texture *texture = findTexture(texturePath.C_Str());
        if (texture) {
            texture->setType(entry.engineType);
            LOG_DEBUG("Attempting to add texture unit: %s (%p), unit:%d", texturePath.C_Str(),
                      static_cast<void *>(texture), entry.unit);
        } else {
            // What cannot be shown draws with the default texture, as an untextured
            // surface would.
            texture = Texture::getDefault();
        }
        // The default texture may itself be null, in which case that unit stays unset.
        if (texture) {
            material->setTexture(texture, entry.unit);
        }
    }
    LOG_DEBUG("Material: %s, file:%s", material->toString().c_str(), getFilePath().c_str());
    // Each scene material adds exactly one entry, in order, which keeps materials indexable by
    // mMaterialIndex.
    addMaterial(material.release());
}

void ModelAssimp::handleMesh(const aiMesh &source, unsigned int &faces) {
    const char *path = getFilePath().c_str();
    auto mesh = std::make_unique<Mesh>();
    mesh->setName(source.mName.C_Str());
    // A mesh whose material index lies outside the list is drawn without a material.
    if (!materials.empty()) {
        if (source.mMaterialIndex < materials.size()) {
            mesh->setMaterial(materials[source.mMaterialIndex].get(), false);
        } else {
            LOG_WARNING("Mesh material index out of range. file:'%s', meshName:'%s', materialIndex:%u, materials:%u",
                        path, source.mName.C_Str(), source.mMaterialIndex,
                        static_cast<unsigned int>(materials.size()));
        }
    }
    // Attributes are added per vertex so they stay aligned with the positions: texture coordinates
    // are filled with (0, 0) when missing, but normals are added only when the mesh has them.
    for (unsigned int i = 0; i < source.mNumVertices; i++) {
        const aiVector3D &v = source.mVertices[i];
        mesh->addVertex(v.x, v.y, v.z);
        if (source.HasNormals()) {
            const aiVector3D &n = source.mNormals[i];
            mesh->addNormal(n.x, n.y, n.z);
        }
        if (source.HasTextureCoords(0)) {
            const aiVector3D &uv = source.mTextureCoords[0][i];
            mesh->addTexCoord(uv.x, uv.y);
        } else {
            mesh->addTexCoord(0.0f, 0.0f);
        }
    }
    for (unsigned int f = 0; f < source.mNumFaces; f++) {
        const aiFace &face = source.mFaces[f];
        // The primitive is set from the first face only. A mesh of triangles with one quad is
        // drawn as triangles; later faces that differ are logged, and their indices are still
        // added.
        if (f == 0) {
            mesh->setFaceDrawType(faceDrawType(face.mNumIndices));
        } else if (face.mNumIndices != source.mFaces[f - 1].mNumIndices) {
            LOG_INFO("Face indice count varying. face:%u/%u, expected:%u, actual:%u", f, source.mNumFaces,
                     source.mFaces[f - 1].mNumIndices, face.mNumIndices);
        }
        for (unsigned int i = 0; i < face.mNumIndices; i++) {
            mesh->addIndex(face.mIndices[i]);
        }
    }
    // Counted whether or not the mesh then generates.
    faces += source.mNumFaces;

    const Material *material = mesh->getMaterial();
    const char *materialName = material ? material->getName().c_str() : "NULL";
    if (mesh->generate()) {
        LOG_DEBUG("Generated mesh. file:'%s', meshName:'%s', faces:%u, material:'%s'", path, source.mName.C_Str(),
                  source.mNumFaces, materialName);
        sceneMeshes.push_back(mesh.get());
        addMesh(mesh.release());
    } else {
        LOG_WARNING("Could not generate mesh. file:'%s', meshName:'%s', material:'%s'", path, source.mName.C_Str(),
                    materialName);
        // A null entry keeps later meshes at their scene index; drawNodes skips it.
        sceneMeshes.push_back(nullptr);
    }
}

void ModelAssimp::handleLight(const aiLight &source) {
    Light light;
    light.setName(source.mName.C_Str());
    // Directional, point and spot lights pass their import library value through as the type; any
    // other type stops here.
    switch (source.mType) {
    case aiLightSource_DIRECTIONAL:
    case aiLightSource_POINT:
    case aiLightSource_SPOT:
        light.setType(static_cast<int>(source.mType));
        break;
    default:
        LOG_WARNING("Light type undefined! lightName:%s, file:'%s'", source.mName.C_Str(), getFilePath().c_str());
        return;
    }
    light.setAmbient(source.mColorAmbient.r, source.mColorAmbient.g, source.mColorAmbient.b, 1.0);
    light.setDiffuse(source.mColorDiffuse.r, source.mColorDiffuse.g, source.mColorDiffuse.b, 1.0);
    light.setSpecular(source.mColorSpecular.r, source.mColorSpecular.g, source.mColorSpecular.b, 1.0);
    light.setPosition(source.mPosition.x, source.mPosition.y, source.mPosition.z);
    light.setDirection(source.mDirection.x, source.mDirection.y, source.mDirection.z);
    LOG_INFO("Light handled: %s", light.toString().c_str());
}

void ModelAssimp::handleCamera(const aiCamera &source) {
    Camera camera;
    camera.setName(source.mName.C_Str());
    camera.setAspectRatio(source.mAspect);
    camera.setNearClip(source.mClipPlaneNear);
    camera.setFarClip(source.mClipPlaneFar);
    camera.setFov(source.mHorizontalFOV);
    camera.setPosition(source.mPosition.x, source.mPosition.y, source.mPosition.z);
    // The file gives the direction looked in; the camera keeps the point looked at.
    camera.setLookAtRelative(source.mLookAt.x, source.mLookAt.y, source.mLookAt.z);
    camera.setUpVector(source.mUp.x, source.mUp.y, source.mUp.z);
    LOG_INFO("Static 3D model camera: %s", camera.toString().c_str());
}

void ModelAssimp::checkAnimations() {
    // Only reports; nothing is removed from the scene.
    const aiScene *scene = getScene();
    for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
        const aiAnimation &animation = *scene->mAnimations[a];
        for (unsigned int c = 0; c < animation.mNumChannels; c++) {
            const aiNodeAnim &channel = *animation.mChannels[c];
            if (!hasKeys(channel)) {
                LOG_WARNING("Animation channel has no keys, it animates nothing. file:'%s', animation:'%s', node:'%s'",
                            getFilePath().c_str(), animation.mName.C_Str(), channel.mNodeName.C_Str());
            }
        }
    }
}

// Starts from the node's static transformation, decomposed, and lets every channel named for the
// node overwrite the parts its keys give. A node with only rotation keys keeps its file position
// and scaling. When several animations target one node, the later one wins for the parts it sets.
// Each animation converts the time with its own ticks per second.
NodeTransform ModelAssimp::getNodeTransform(const aiNode &node, double demoSeconds) const {
    NodeTransform transform;
    aiVector3D scaling;
    aiQuaternion rotation;
    aiVector3D position;
    node.mTransformation.Decompose(scaling, rotation, position);
    transform.position = glm::vec3(position.x, position.y, position.z);
    transform.rotation = glm::quat(rotation.w, rotation.x, rotation.y, rotation.z);
    transform.scaling = glm::vec3(scaling.x, scaling.y, scaling.z);

    const aiScene *scene = getScene();
    if (!scene) {
        return transform;
    }
    for (unsigned int a = 0; a < scene->mNumAnimations; a++) {
        const aiAnimation &animation = *scene->mAnimations[a];
        for (unsigned int c = 0; c < animation.mNumChannels; c++) {
            const aiNodeAnim &channel = *animation.mChannels[c];
            if (channel.mNodeName == node.mName) {
                applyChannel(channel, animationTicks(animation, demoSeconds), transform);
            }
        }
    }
    return transform;
}

void ModelAssimp::draw(double demoSeconds) {
    const aiScene *scene = getScene();
    // Nothing to draw before a successful import.
    if (!scene || !scene->mRootNode) {
        LOG_WARNING("No scene imported successfully, can't draw");
        return;
    }
    drawNodes(*scene->mRootNode, demoSeconds);
}

void ModelAssimp::drawNodes(const aiNode &root, double demoSeconds) {
    // The push and pop around the walk restore the matrix state the caller had.
    TransformationMatrixGlm &matrix = TransformationMatrixGlm::getInstance();
    matrix.push();
    matrix.setModeModel();
    // Depth first, each node before its children and the children in order, with the
    // placement of each node's parent carried on an explicit stack: a deep file costs
    // memory, never the call stack.
    struct Pending {
        const aiNode *node;
        glm::dmat4 parent;
    };
    // The root's parent is the model matrix current on entry, so the model is placed wherever the
    // caller left it.
    std::vector<Pending> pending{{&root, glm::make_mat4(matrix.getMatrix())}};
    while (!pending.empty()) {
        // Copied out before pop_back, which destroys the element back() refers to.
        const Pending current = std::move(pending.back());
        pending.pop_back();
        const aiNode &node = *current.node;
        // The parent's placement times the node's own, animated transformation.
        const glm::dmat4 placed = current.parent * glm::dmat4(getNodeTransform(node, demoSeconds).toMatrix());
        matrix.setModeModel();
        // Loads the absolute placement, so every node starts from its own matrix whatever the
        // previous node's meshes left behind.
        matrix.loadMatrix(glm::value_ptr(placed));
        for (unsigned int i = 0; i < node.mNumMeshes; i++) {
            const unsigned int index = node.mMeshes[i];
            // A mesh that failed to generate was reported at import.
            Mesh *mesh = index < sceneMeshes.size() ? sceneMeshes[index] : nullptr;
            if (mesh) {
                // Each mesh applies its own transform to the matrix: keep it to this mesh.
                matrix.push();
                mesh->drawAll();
                matrix.pop();
            }
        }
        // Children are pushed last to first so that the first is popped next; children A, B, C are
        // pushed as C, B, A, and A's whole subtree is drawn before B.
        for (unsigned int i = node.mNumChildren; i > 0; i--) {
            pending.push_back({node.mChildren[i - 1], placed});
        }
    }
    // Matches the push on entry.
    matrix.pop();
}
