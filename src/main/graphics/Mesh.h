// Geometry built on the CPU one vertex at a time, uploaded into one vertex array
// object with a buffer per attribute (locations 0 position, 1 texture coordinate,
// 2 normal, 3 colour) and drawn with its own transform and material.
#pragma once

#include "graphics/Vector3.h"
#include "script/ScriptObjectRegistry.h"

#include <epoxy/gl.h>

#include <cstdint>
#include <string>
#include <vector>

class Material;

// Primitive of a mesh: 0 points, 1 line strip, 2 line loop, 3 lines,
// 4 triangle strip, 5 triangles.
enum MeshFaceDrawType : int32_t {
    MESH_POINTS = 0,
    MESH_LINE_STRIP = 1,
    MESH_LINE_LOOP = 2,
    MESH_LINES = 3,
    MESH_TRIANGLE_STRIP = 4,
    MESH_TRIANGLES = 5,
};

class Mesh {
public:
    Mesh() = default;
    virtual ~Mesh();
    Mesh(const Mesh &) = delete;
    Mesh &operator=(const Mesh &) = delete;

    void setName(const std::string &newName) { name = newName; }
    const std::string &getName() const { return name; }

    void addVertex(float x, float y, float z);
    void addNormal(float x, float y, float z);
    void addTexCoord(float u, float v);
    void addColor(float r, float g, float b, float a);
    void addIndex(uint32_t index) { indices.push_back(index); }
    // Empties the lists; the GL objects stay until the next generate or free.
    void clear();

    const std::vector<float> &getVertices() const { return vertices; }
    const std::vector<float> &getNormals() const { return normals; }
    const std::vector<float> &getTexCoords() const { return texCoords; }
    const std::vector<float> &getColors() const { return colors; }
    const std::vector<uint32_t> &getIndices() const { return indices; }

    void setMaterial(Material *newMaterial, bool owned);
    Material *getMaterial() const { return material; }

    void setFaceDrawType(int32_t type) { faceDrawType = type; }
    int32_t getFaceDrawType() const { return faceDrawType; }
    GLenum getDrawElementsMode() const;

    void setPosition(double x, double y, double z) { position = Vector3(x, y, z); }
    void setScale(double x, double y, double z) { scale = Vector3(x, y, z); }
    void setRotation(double x, double y, double z) { rotation = Vector3(x, y, z); }
    const Vector3 &getPosition() const { return position; }
    const Vector3 &getScale() const { return scale; }
    const Vector3 &getRotation() const { return rotation; }

    bool generate();
    bool isGenerated() const { return vertexArray != 0; }
    void free();
    // Draws the fraction [begin, end] of the mesh; only begin 0 is supported.
    void draw(double begin, double end);
    void drawAll() { draw(0.0, 1.0); }
    // Immediate-mode emulation: begin, add vertices, end draws them at once.
    void begin(int32_t type);
    void end();
    void print() const;

    GLuint getVertexArray() const { return vertexArray; }
    GLuint getVertexBuffer() const { return vertexBuffer; }
    GLuint getTexCoordBuffer() const { return texCoordBuffer; }
    GLuint getNormalBuffer() const { return normalBuffer; }
    GLuint getColorBuffer() const { return colorBuffer; }
    GLuint getIndexBuffer() const { return indexBuffer; }

protected:
    Material *material = nullptr;
    bool materialOwned = false;

private:
    // Refuses an index beyond the last vertex, which would have GL read past the buffers.
    bool indicesInRange() const;
    // Logs which attribute lists (bits: 1 texCoords, 2 normals, 4 colors) generate left
    // out for being shorter than the vertices, once per combination.
    void reportLeftOut(unsigned leftOut, const std::string &lists);

    std::string name = "UntitledMesh";
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> texCoords;
    std::vector<float> colors;
    std::vector<uint32_t> indices;
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint texCoordBuffer = 0;
    GLuint normalBuffer = 0;
    GLuint colorBuffer = 0;
    GLuint indexBuffer = 0;
    // What the buffers hold: lists changed after generate do not reach the draw.
    size_t generatedVertexCount = 0;
    size_t generatedIndexCount = 0;
    // One bit per combination of left-out lists already reported.
    uint8_t reportedLeftOut = 0;
    int32_t faceDrawType = MESH_TRIANGLES;
    Vector3 scale{1.0, 1.0, 1.0};
    Vector3 position;
    Vector3 rotation;
    // Scripts hold meshes as pointers; the registration lets bindings refuse dead ones.
    ScriptObjectRegistration registration{this, ScriptObjectKind::Mesh};
};
