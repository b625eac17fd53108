// Meshes built by scripts one vertex at a time: creation and deletion, the lists of
// vertices, normals, texture coordinates, colours and indices, the primitive, a
// texture on the mesh's material, upload and drawing.
#include "Logger.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/TexturedQuad.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "script/bindings/ScriptObjectArguments.h"

#include <unordered_set>

namespace {

// The meshes made by meshNew, held in the shared binding state until meshDelete frees them.
std::unordered_set<Mesh *> &scriptMeshes() {
    return ScriptBindingState::getInstance().scriptMeshes;
}

duk_ret_t duk_meshNew(duk_context *ctx) {
    // The mesh joins the set before the script gets its pointer object, so meshDelete can tell it
    // apart from meshes the engine owns.
    Mesh *mesh = new Mesh();
    scriptMeshes().insert(mesh);
    pushPointerObject(ctx, mesh);
    return 1;
}

duk_ret_t duk_meshDelete(duk_context *ctx) {
    Mesh *mesh = readEngineObject<Mesh>(ctx, 0, ScriptObjectKind::Mesh, __func__);
    if (mesh) {
        // A mesh the set does not hold, such as one made elsewhere or one deleted already, is
        // logged and left alone, so it is never freed twice or taken from its owner.
        if (scriptMeshes().erase(mesh) == 0) {
            LOG_ERROR("Mesh was not made by meshNew, not deleting it. mesh:%p", static_cast<void *>(mesh));
            return 0;
        }
        delete mesh;
    }
    return 0;
}

duk_ret_t duk_meshMaterialSetTexture(duk_context *ctx) {
    Mesh *mesh = readEngineObject<Mesh>(ctx, 0, ScriptObjectKind::Mesh, __func__);
    TexturedQuad *quad = readScriptQuad(ctx, 1, __func__);
    // The unit is read before the null check; without a mesh or quad nothing changes.
    uint32_t unit = readUnsigned(ctx, 2);
    if (!mesh || !quad) {
        return 0;
    }
    // Only the quad's first texture goes onto the material.
    Texture *texture = quad->getTexture(0);
    LOG_TRACE("Setting texture %p to mesh %p unit %u", static_cast<void *>(texture), static_cast<void *>(mesh),
              unit);
    // A mesh without a material gets a new one on its first texture, so later calls reuse that
    // material.
    if (!mesh->getMaterial()) {
        LOG_TRACE("Mesh has no material, setting some");
        mesh->setMaterial(new Material(), true);
    }
    mesh->getMaterial()->setTexture(texture, unit);
    return 0;
}

// OpenGL's primitive values as scripts (and glBegin) give them, in the mesh's own numbering.
int32_t meshDrawTypeOfPrimitive(uint32_t primitive) {
    switch (primitive) {
    case GL_POINTS:
        return MESH_POINTS;
    case GL_LINES:
        return MESH_LINES;
    case GL_LINE_LOOP:
        return MESH_LINE_LOOP;
    case GL_LINE_STRIP:
        return MESH_LINE_STRIP;
    case GL_TRIANGLE_STRIP:
        return MESH_TRIANGLE_STRIP;
    // Every value not listed, GL_TRIANGLES and GL_TRIANGLE_FAN among them, maps to MESH_TRIANGLES.
    default:
        return MESH_TRIANGLES;
    }
}

// Each row that takes a mesh does nothing when no mesh is given.
const ScriptFunctionRow MESH_ROWS[] = {
    {"meshNew", duk_meshNew, 0},
    {"meshDelete", duk_meshDelete, 1},
    {"meshMaterialSetTexture", duk_meshMaterialSetTexture, 3},
    SCRIPT_FUNCTION(meshSetFaceDrawType,
                    [](Mesh *mesh, uint32_t primitive) {
                        if (mesh) {
                            mesh->setFaceDrawType(meshDrawTypeOfPrimitive(primitive));
                        }
                    }),
    SCRIPT_FUNCTION(meshGenerate,
                    [](Mesh *mesh) {
                        if (mesh) {
                            // Each meshGenerate uploads the lists built so far and then prints the
                            // mesh.
                            mesh->generate();
                            mesh->print();
                        }
                    }),
    SCRIPT_FUNCTION(meshDraw,
                    [](Mesh *mesh, double begin, double end) {
                        if (mesh) {
                            // The begin and end values go to the mesh's draw as they are.
                            mesh->draw(begin, end);
                        }
                    }),
    SCRIPT_FUNCTION(meshClear,
                    [](Mesh *mesh) {
                        if (mesh) {
                            mesh->clear();
                        }
                    }),
    SCRIPT_FUNCTION(meshAddColor,
                    [](Mesh *mesh, float r, float g, float b, float a) {
                        if (mesh) {
                            mesh->addColor(r, g, b, a);
                        }
                    }),
    SCRIPT_FUNCTION(meshAddIndex,
                    [](Mesh *mesh, uint32_t index) {
                        if (mesh) {
                            mesh->addIndex(index);
                        }
                    }),
    SCRIPT_FUNCTION(meshAddVertex,
                    [](Mesh *mesh, float x, float y, float z) {
                        if (mesh) {
                            mesh->addVertex(x, y, z);
                        }
                    }),
    SCRIPT_FUNCTION(meshAddTexCoord,
                    [](Mesh *mesh, float u, float v) {
                        if (mesh) {
                            mesh->addTexCoord(u, v);
                        }
                    }),
    SCRIPT_FUNCTION(meshAddNormal,
                    [](Mesh *mesh, float x, float y, float z) {
                        if (mesh) {
                            mesh->addNormal(x, y, z);
                        }
                    }),
};

}  // namespace

// The rows above, exported as the mesh function list.
const ScriptFunctionList MESH_FUNCTIONS = makeScriptFunctionList(MESH_ROWS);
