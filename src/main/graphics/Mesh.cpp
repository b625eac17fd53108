// Mesh upload and drawing. Buffers are GL_DYNAMIC_DRAW because scripts regenerate
// meshes often; every generate starts from new GL objects.
#include "graphics/Mesh.h"

#include "Logger.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/Material.h"
#include "graphics/ShaderProgram.h"
#include "math/TransformationMatrixGlm.h"
#include "profiler/Profiler.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Indexed by faceDrawType, in the same order as the MeshFaceDrawType values 0 to 5.
const GLenum drawModes[] = {GL_POINTS, GL_LINE_STRIP, GL_LINE_LOOP, GL_LINES, GL_TRIANGLE_STRIP, GL_TRIANGLES};

// The vertex attributes in upload order, with what each needs from a mesh.
struct Attribute {
    // Vertex attribute location the shader reads this list from.
    GLuint location;
    // Floats per vertex in this list.
    GLint components;
    // printf format logged with the list's float count when GL gives no buffer.
    const char *warning;
};
const Attribute positionAttribute{0, 3, "Could not generate vertex buffer for mesh. vertices:%d"};
const Attribute texCoordAttribute{1, 2, "Could not generate texture coordinate buffer for mesh. texCoords:%d"};
const Attribute normalAttribute{2, 3, "Could not generate normal buffer for mesh. normals:%d"};
const Attribute colorAttribute{3, 4, "Could not generate color buffer for mesh. colors:%d"};

// Creates, fills and points one attribute buffer inside the bound vertex array.
bool uploadAttribute(const Attribute &attribute, const std::vector<float> &list, GLuint &buffer) {
    // An empty list makes no buffer and counts as success, so its attribute array stays disabled.
    if (list.empty()) {
        return true;
    }
    glGenBuffers(1, &buffer);
    // A zero name means GL made no buffer; generate then fails as a whole.
    if (buffer == 0) {
        LOG_WARNING(attribute.warning, static_cast<int>(list.size()));
        return false;
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The enable and the pointer are recorded in the bound vertex array; the pointer captures the
    // buffer bound to GL_ARRAY_BUFFER at that moment, so the bind must come first.
    glEnableVertexAttribArray(attribute.location);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.size() * sizeof(float)), list.data(),
                 GL_DYNAMIC_DRAW);
    // Stride 0 means the floats are tightly packed, and the null offset starts at the buffer's
    // beginning.
    glVertexAttribPointer(attribute.location, attribute.components, GL_FLOAT, GL_FALSE, 0, nullptr);
    return true;
}

// Zeroes the name so that a later free or the destructor does not delete it twice.
void deleteBuffer(GLuint &buffer) {
    if (buffer != 0) {
        glDeleteBuffers(1, &buffer);
        buffer = 0;
    }
}

}  // namespace

// free runs only when a vertex array exists; the material is deleted only when setMaterial marked
// it owned.
Mesh::~Mesh() {
    if (vertexArray != 0) {
        free();
    }
    clear();
    if (materialOwned) {
        delete material;
    }
}

// Each call appends three floats, so the vertex count everywhere is the list size divided by 3.
void Mesh::addVertex(float x, float y, float z) { vertices.insert(vertices.end(), {x, y, z}); }

void Mesh::addNormal(float x, float y, float z) { normals.insert(normals.end(), {x, y, z}); }

void Mesh::addTexCoord(float u, float v) { texCoords.insert(texCoords.end(), {u, v}); }

void Mesh::addColor(float r, float g, float b, float a) { colors.insert(colors.end(), {r, g, b, a}); }

void Mesh::clear() {
    vertices.clear();
    normals.clear();
    texCoords.clear();
    colors.clear();
    indices.clear();
}

void Mesh::setMaterial(Material *newMaterial, bool owned) {
    material = newMaterial;
    materialOwned = owned;
}

GLenum Mesh::getDrawElementsMode() const {
    // An out-of-range type falls back to triangles; for example, 6 or -1 warns and yields
    // GL_TRIANGLES.
    if (faceDrawType < 0 || faceDrawType >= static_cast<int32_t>(sizeof(drawModes) / sizeof(drawModes[0]))) {
        LOG_WARNING("Mesh face draw type not recognized! faceDrawType:%d", faceDrawType);
        return GL_TRIANGLES;
    }
    return drawModes[faceDrawType];
}

bool Mesh::indicesInRange() const {
    // Only the largest index matters: 9 floats make 3 vertices, so indices 0 to 2 pass and index 3
    // is refused; no indices passes.
    const size_t vertexCount = vertices.size() / 3;
    auto largest = std::max_element(indices.begin(), indices.end());
    if (largest != indices.end() && *largest >= vertexCount) {
        LOG_ERROR("Mesh index out of range, can't generate. ptr:%p, index:%u, vertices:%zu",
                  static_cast<const void *>(this), *largest, vertexCount);
        return false;
    }
    return true;
}

// Each combination of lists left out is said once per mesh: the immediate mode
// regenerates its mesh every frame.
void Mesh::reportLeftOut(unsigned leftOut, const std::string &lists) {
    // leftOut holds at most three bits (0 to 7), so 1 << leftOut fits the eight bits of
    // reportedLeftOut; for example, texCoords and colors left out give 5, which maps to bit value
    // 32.
    const unsigned combination = 1u << leftOut;
    // Zero means no list was left out, so there is nothing to say.
    if (leftOut == 0 || (reportedLeftOut & combination) != 0) {
        return;
    }
    reportedLeftOut = static_cast<uint8_t>(reportedLeftOut | combination);
    LOG_INFO("Mesh lists too short for its vertices left out, their attributes keep their current value. ptr:%p, "
             "vertices:%zu, left out:%s",
             static_cast<const void *>(this), vertices.size() / 3, lists.c_str());
}

bool Mesh::generate() {
    PROFILER_BLOCK("Mesh::generate");
    // Old GL objects go first, so a failed generate leaves the mesh ungenerated instead of drawing
    // stale buffers.
    free();
    if (vertices.empty()) {
        LOG_WARNING("Mesh has no vertices, can't generate. ptr:%p", static_cast<void *>(this));
        return false;
    }
    if (!indicesInRange()) {
        return false;
    }
    // Every attribute and element-buffer setting below is recorded in this vertex array while it
    // is bound.
    glGenVertexArrays(1, &vertexArray);
    if (vertexArray == 0) {
        LOG_WARNING("Could not generate vertex array for mesh.");
        return false;
    }
    glBindVertexArray(vertexArray);

    // A list that does not cover every vertex would have GL read past its buffer. It is
    // left out: its attribute's array stays disabled, so every vertex reads the
    // attribute's current value. A batch of the immediate mode with one texture
    // coordinate for four vertices still draws.
    struct OptionalList {
        const Attribute &attribute;
        const std::vector<float> &list;
        GLuint &buffer;
        const char *name;
    };
    const OptionalList optionalLists[] = {{texCoordAttribute, texCoords, texCoordBuffer, "texCoords"},
                                          {normalAttribute, normals, normalBuffer, "normals"},
                                          {colorAttribute, colors, colorBuffer, "colors"}};
    // For example, 12 floats make 4 vertices, so texCoords need 8 floats, normals 12 and colors
    // 16.
    const size_t vertexCount = vertices.size() / 3;
    unsigned leftOut = 0;
    std::string leftOutLists;
    // Positions are known to be non-empty here, so this buffer is always attempted.
    bool uploaded = uploadAttribute(positionAttribute, vertices, vertexBuffer);
    for (size_t i = 0; i < std::size(optionalLists); i++) {
        const OptionalList &optional = optionalLists[i];
        const size_t needed = static_cast<size_t>(optional.attribute.components) * vertexCount;
        if (optional.list.size() >= needed) {
            // Once any upload fails, the && skips the remaining uploads, but short lists are still
            // recorded as left out.
            uploaded = uploaded && uploadAttribute(optional.attribute, optional.list, optional.buffer);
        } else if (!optional.list.empty()) {
            leftOut |= 1u << i;
            // Builds text such as "normals 6 of 12 floats", comma-separated when several lists are
            // short.
            leftOutLists += (leftOutLists.empty() ? "" : ", ") + std::string(optional.name) + " " +
                            std::to_string(optional.list.size()) + " of " + std::to_string(needed) + " floats";
        }
    }
    if (uploaded && !indices.empty()) {
        // The element buffer binding is stored in the bound vertex array, so draw needs only the
        // array bound.
        glGenBuffers(1, &indexBuffer);
        if (indexBuffer == 0) {
            LOG_WARNING("Could not generate index buffer for mesh. indices:%d", static_cast<int>(indices.size()));
            uploaded = false;
        } else {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                         indices.data(), GL_DYNAMIC_DRAW);
        }
    }
    // Unbinding keeps later buffer binds from altering this mesh's vertex array.
    glBindVertexArray(0);
    // On failure, the GL objects made so far stay until the next free, generate or the destructor.
    if (!uploaded) {
        return false;
    }

    LOG_TRACE("Mesh generated. ptr:%p, vertexArray:%d, indexBuffer:%d, colorBuffer:%d, normalBuffer:%d, "
              "texCoordBuffer:%d, vertexBuffer:%d",
              static_cast<void *>(this), vertexArray, indexBuffer, colorBuffer, normalBuffer, texCoordBuffer,
              vertexBuffer);
    // Any GL error raised above fails the generate, with the counts still 0 from free.
    if (GraphicsOpenGl::getInstance().handleErrors()) {
        LOG_ERROR("Could not generate mesh. mesh:%p", static_cast<void *>(this));
        return false;
    }
    // Counts are recorded only on success, so draw uses what the buffers actually hold even if the
    // lists change later.
    generatedVertexCount = vertexCount;
    generatedIndexCount = indices.size();
    // Reported only after a successful generate, so a failed one does not use up the combination's
    // single report.
    reportLeftOut(leftOut, leftOutLists);
    return true;
}

void Mesh::free() {
    PROFILER_BLOCK("Mesh::free");
    // With the array bound, unbinding GL_ELEMENT_ARRAY_BUFFER clears the array's own element
    // binding before the buffers are deleted.
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint *buffer : {&vertexBuffer, &texCoordBuffer, &normalBuffer, &colorBuffer, &indexBuffer}) {
        deleteBuffer(*buffer);
    }
    if (vertexArray != 0) {
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &vertexArray);
        vertexArray = 0;
    }
    // With these counts at zero and vertexArray at 0, draw refuses until the next successful
    // generate.
    generatedVertexCount = 0;
    generatedIndexCount = 0;
}

void Mesh::draw(double beginFraction, double endFraction) {
    PROFILER_BLOCK("Mesh::draw");
    // An ungenerated mesh logs and draws nothing, and the shared matrix is left untouched.
    if (vertexArray == 0) {
        LOG_ERROR("Mesh not generated before draw attempt!");
        return;
    }
    if (beginFraction != 0.0) {
        LOG_ERROR("Setting of begin not supported at the moment... begin:%.2f, end:%.2f", beginFraction,
                  endFraction);
        return;
    }

    // Applied to the shared matrix in order: translate, scale, then rotation about X, Y and Z.
    TransformationMatrix &matrix = TransformationMatrixGlm::getInstance();
    matrix.translate(position.x, position.y, position.z);
    matrix.scale(scale.x, scale.y, scale.z);
    matrix.rotateX(rotation.x);
    matrix.rotateY(rotation.y);
    matrix.rotateZ(rotation.z);

    // The program made current here has its uniforms assigned with the matrix above.
    if (material) {
        material->bind();
    } else {
        ShaderProgram::useCurrentBind();
    }
    glBindVertexArray(vertexArray);

    // The uniform is set on whichever program is current after binding; a program without
    // enableVertexColor is left alone.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (program != 0) {
        GLint location = glGetUniformLocation(static_cast<GLuint>(program), "enableVertexColor");
        if (location != -1) {
            // 1 only when a colour buffer was uploaded; a left-out or empty colour list gives 0.
            glUniform1i(location, colorBuffer != 0 ? 1 : 0);
        }
    }

    // A fraction above 1 (scripts pass it) would read past the buffers.
    const double fraction = std::clamp(endFraction, 0.0, 1.0);
    const GLenum mode = getDrawElementsMode();
    if (generatedIndexCount > 0) {
        // The count is truncated toward zero: 36 indices at end 0.5 draw 18, and 0.99 draws 35.
        glDrawElements(mode, static_cast<GLsizei>(static_cast<double>(generatedIndexCount) * fraction),
                       GL_UNSIGNED_INT, nullptr);
    } else {
        // Without indices, vertices are drawn in order from the first; 4 vertices at end 0.6 draw
        // 2.
        glDrawArrays(mode, 0, static_cast<GLsizei>(static_cast<double>(generatedVertexCount) * fraction));
    }
    glBindVertexArray(0);

    // Undone the same way it was set before the draw.
    if (material) {
        material->unbind();
    } else {
        ShaderProgram::useCurrentBind();
    }
}

// Only the CPU lists are emptied; the previous GL objects remain until end's generate frees them.
void Mesh::begin(int32_t type) {
    PROFILER_BLOCK("Mesh::begin");
    setFaceDrawType(type);
    clear();
}

// Uploads, draws the whole mesh and empties the lists; glFinish then blocks until GL has completed
// every queued command. The GL objects stay until the next generate.
void Mesh::end() {
    PROFILER_BLOCK("Mesh::end");
    generate();
    drawAll();
    clear();
    glFinish();
}

// Faces are counted as vertex floats divided by 9 (three floats times three vertices per
// triangle), whatever the draw type.
void Mesh::print() const {
    LOG_INFO("Mesh(%s, %p, type:%d) - VAO(%u), Faces: %u, Vertices(%u): %u, normals(%u): %u, UVs(%u): %u, "
             "colors(%u): %u, indices(%u): %u",
             name.c_str(), static_cast<const void *>(this), faceDrawType, vertexArray,
             static_cast<unsigned>(vertices.size() / 9), vertexBuffer, static_cast<unsigned>(vertices.size()),
             normalBuffer, static_cast<unsigned>(normals.size()), texCoordBuffer,
             static_cast<unsigned>(texCoords.size()), colorBuffer, static_cast<unsigned>(colors.size()), indexBuffer,
             static_cast<unsigned>(indices.size()));
}
