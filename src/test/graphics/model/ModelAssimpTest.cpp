// Models imported with Assimp on real GL: sample models from Debian's assimp-testmodels
// and small fixtures written here. Meshes, materials and their textures, node animation
// through demo time, the import switches, the log bridge, and bad input that is
// reported without bringing anything down.
#include "graphics/model/ModelTestSupport.h"

#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/model/AssimpCustomLogStream.h"
#include "graphics/model/AssimpLibrary.h"

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/cexport.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// An eight-corner box with six quad faces that all use the material "Painted" from box.mtl, and
// one texture coordinate shared by every corner. Triangulated, it gives 6 * 2 * 3 = 36 indices;
// left as quads, it gives 6 * 4 = 24. These are the counts the tests check.
const char *const BOX_OBJ = R"(mtllib box.mtl
v -0.5 -0.5 0.5
v -0.5 -0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 0.5 0.5
v 0.5 -0.5 0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v 0.5 0.5 0.5
vt 0 0
usemtl Painted
f 4/1 3/1 2/1 1/1
f 2/1 6/1 5/1 1/1
f 3/1 7/1 6/1 2/1
f 8/1 7/1 3/1 4/1
f 5/1 8/1 4/1 1/1
f 6/1 7/1 8/1 5/1
)";

// A box whose material names its diffuse texture with the given line.
std::string boxMaterial(const std::string &diffuseMap) {
    // The Kd line sets the diffuse colour whose green value of 0.25 is checked. With an empty
    // argument no map_Kd line is written, so the material names no texture.
    return "newmtl Painted\nKd 0.5 0.25 1\n" + (diffuseMap.empty() ? "" : "map_Kd " + diffuseMap + "\n");
}

void writePng(const std::string &path, uint8_t r, uint8_t g, uint8_t b) {
    // A bare file name such as "outside.png" has an empty parent path, so the current directory is
    // passed instead.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path().empty()
                                            ? std::filesystem::path(".")
                                            : std::filesystem::path(path).parent_path());
    std::unique_ptr<ImageStb> image(ImageStb::newInstance(path));
    const uint8_t pixel[4] = {r, g, b, 255};
    // Writes one opaque pixel in the given colour. If the write fails, ASSERT_TRUE leaves only
    // this void helper, not the test that called it.
    ASSERT_TRUE(image->write(1, 1, 4, pixel));
}

// A COLLADA file with one triangle shown by the innermost of `nodes`; `library` goes
// into <library_nodes>.
std::string triangleCollada(const std::string &nodes, const std::string &library = "") {
    // The <scene> element names the visual scene to import. The three positions make a single
    // triangle in the z = 0 plane.
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
<library_geometries><geometry id="tri"><mesh>
<source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array><technique_common>
<accessor source="#pa" count="3" stride="3"><param name="X" type="float"/><param name="Y" type="float"/>
<param name="Z" type="float"/></accessor></technique_common></source>
<vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
</mesh></geometry></library_geometries>
<library_nodes>)" + library +
           R"(</library_nodes>
<library_visual_scenes><visual_scene id="scene">)" +
           nodes + R"(</visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#scene"/></scene>
</COLLADA>
)";
}

// Builds `depth` nested nodes with the triangle instanced only in the innermost one. A depth of
// 10000 gives the deep.dae case, which is refused before import.
std::string nestedNodes(size_t depth) {
    std::string text;
    for (size_t i = 0; i < depth; i++) {
        text += "<node id=\"n" + std::to_string(i) + "\">";
    }
    text += "<instance_geometry url=\"#tri\"/>";
    for (size_t i = 0; i < depth; i++) {
        text += "</node>";
    }
    return text;
}

std::string readSample(const std::string &relativePath) {
    // Reads a sample whole, in binary. A missing file yields an empty string. SAMPLE_MODELS is
    // joined directly to the relative path, so it has to end with a separator.
    std::ifstream in(SAMPLE_MODELS + relativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using ModelAssimpTest = ModelTest;

TEST_F(ModelAssimpTest, ObjBoxBecomesOneMeshWithItsMaterial) {
    writeFile("box.obj", BOX_OBJ);
    writeFile("box.mtl", boxMaterial(""));
    ModelAssimp *box = model("box.obj");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isLoaded());
    // captureLog collects whatever is logged inside the lambda. The load must log its success
    // line, and a pointer printed with %p must not be given a second 0x prefix.
    std::string log = captureLog([&] { ASSERT_TRUE(box->load()); });
    EXPECT_TRUE(box->isLoaded());
    EXPECT_NE(log.find("Loaded 3d object. file:'"), std::string::npos) << log;
    EXPECT_EQ(log.find("0x0x"), std::string::npos) << "%p prints its own 0x\n" << log;

    ASSERT_EQ(box->getMeshCount(), 1u);
    Mesh *mesh = box->getMesh(0);
    EXPECT_TRUE(mesh->isGenerated());
    // Six quads, triangulated.
    EXPECT_EQ(mesh->getIndices().size(), 36u);
    EXPECT_EQ(mesh->getFaceDrawType(), MESH_TRIANGLES);
    // Smooth normals are generated per vertex, so the normal list matches the vertex list one to
    // one.
    EXPECT_EQ(mesh->getNormals().size(), mesh->getVertices().size());
    EXPECT_EQ(box->findMesh(mesh->getName()), mesh);
    EXPECT_EQ(box->findMesh("no such mesh"), nullptr);
    // Indices outside the lists give nothing rather than reading past them.
    EXPECT_EQ(box->getMesh(1), nullptr);
    // An out-of-range material index also returns nullptr instead of reading past the list.
    EXPECT_EQ(box->getMaterial(99), nullptr);

    Material *material = mesh->getMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->getName(), "Painted");
    // The green value comes from Kd. Alpha is 1.0 even though the material file gives no opacity.
    EXPECT_DOUBLE_EQ(material->getDiffuse().g, 0.25);
    EXPECT_DOUBLE_EQ(material->getDiffuse().a, 1.0);
}

TEST_F(ModelAssimpTest, ImportSwitchesFollowTheModelSettings) {
    ModelSettings &settings = DemoSettings::getInstance().graphics.model;
    // With default settings the flags must be exactly these six. Because the comparison is exact,
    // adding a flag to the defaults breaks this check.
    EXPECT_EQ(ModelAssimp::getImportFlags(),
              static_cast<unsigned int>(aiProcess_JoinIdenticalVertices | aiProcess_Triangulate |
                                        aiProcess_GenSmoothNormals | aiProcess_ValidateDataStructure |
                                        aiProcess_RemoveRedundantMaterials | aiProcess_FindInvalidData));
    // The settings are reset to a default-constructed ModelSettings first, so only the two
    // switches below differ from the defaults.
    settings = ModelSettings();
    settings.triangulate = false;
    settings.optimizeGraph = true;
    const unsigned int flags = ModelAssimp::getImportFlags();
    EXPECT_EQ(flags & aiProcess_Triangulate, 0u);
    EXPECT_NE(flags & aiProcess_OptimizeGraph, 0u);

    // Without triangulation the quads stay quads.
    writeFile("box.obj", BOX_OBJ);
    writeFile("box.mtl", boxMaterial(""));
    ModelAssimp *box = model("box.obj");
    std::string log = captureLog([&] { ASSERT_TRUE(box->load()); });
    // 24 indices means six faces with four corners each; no triangles were made.
    EXPECT_EQ(box->getMesh(0)->getIndices().size(), 24u);
}

TEST_F(ModelAssimpTest, TexturesComeFromPngsOfTheProjectOrFromAFramebuffer) {
    // Written on Windows: with backslashes.
    writePng("models/maps/red.png", 255, 0, 0);
    writeFile("models/box.obj", BOX_OBJ);
    // The texture name uses backslashes, yet the material still gets the image registered as
    // "models/maps/red.png".
    writeFile("models/box.mtl", boxMaterial("models\\maps\\red.png"));
    ModelAssimp *box = model("models/box.obj");
    ASSERT_NE(box, nullptr);
    std::string log = captureLog([&] { ASSERT_TRUE(box->load()); });
    Texture *texture = box->getMaterial(0)->getTexture(0);
    ASSERT_NE(texture, nullptr);
    // defaultTexture is what a material gets when its image cannot be used. Here the texture must
    // be a different one: the texture of the loaded PNG.
    EXPECT_NE(texture, defaultTexture.get());
    Image *image = MemoryManager<Image>::getInstance().getResource("models/maps/red.png", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(texture, image->getTexture());
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;

    // "glow.color.fbo" shows the framebuffer glow, made when it did not exist.
    writeFile("box.obj", BOX_OBJ);
    // A map_Kd of "glow.color.fbo" makes loading create the framebuffer "glow" in the
    // MemoryManager. The material's first texture is that framebuffer's colour texture.
    writeFile("box.mtl", boxMaterial("glow.color.fbo"));
    ModelAssimp *glowing = model("box.obj");
    ASSERT_TRUE(glowing->load());
    Fbo *glow = MemoryManager<Fbo>::getInstance().getResource("glow", false);
    ASSERT_NE(glow->getColorTexture(), nullptr);
    EXPECT_EQ(glowing->getMaterial(0)->getTexture(0), glow->getColorTexture());
}

TEST_F(ModelAssimpTest, ModelsAreObjBlenderOrColladaFiles) {
    // Only .obj, .dae and .blend are accepted, with the extension compared regardless of case
    // ("BOX.DAE", "scene.Blend"). Every other format is refused, and a bare "obj" with no dot has
    // no extension.
    const std::pair<const char *, bool> cases[] = {
        {"box.obj", true},    {"BOX.DAE", true},     {"scene.Blend", true}, {"ship.fbx", false},
        {"ship.3ds", false},  {"cube.ply", false},   {"a.assbin", false},   {"a.gltf", false},
        {"a.ase", false},     {"noextension", false}, {"obj", false},
    };
    // The import library opens once, with a DEBUG line of its own; asking after that
    // logs nothing.
    captureLog([] { ASSERT_NE(assimpLibrary(), nullptr); });
    for (const auto &c : cases) {
        std::unique_ptr<ModelAssimp> subject(ModelAssimp::newInstance(c.first));
        bool supported = false;
        // Each query is captured on its own. The check below demands an empty log, which holds
        // only because the library was opened once above.
        std::string log = captureLog([&] { supported = subject->isSupported(); });
        EXPECT_EQ(supported, c.second) << c.first;
        EXPECT_EQ(log, "") << c.first;
    }
}

// A texture's name resolves like every file name of the demo: the project first, then
// as given (the working directory, or an absolute path); never against the model's own
// directory, not even for a picture that lies beside the model.
TEST_F(ModelAssimpTest, TexturePathsResolveLikeEveryFileName) {
    writePng("outside.png", 0, 255, 0);
    writePng("project/inside.png", 0, 0, 255);
    writePng("project/models/beside.png", 255, 0, 255);
    writeFile("project/models/box.obj", BOX_OBJ);
    captureLog([] { setProjectPath("project"); });
    // An absolute path to the image outside the project; it must resolve exactly as given.
    const std::string outside = std::filesystem::absolute("outside.png").string();
    struct TextureCase {
        std::string path;   // as the model file names it
        std::string image;  // the image whose texture the material gets, or "" for none
    };
    // "beside.png" lies next to the model in project/models but must not be found. "../inside.png"
    // would reach project/inside.png only if resolved from the model's directory; from the project
    // or the working directory it points to a file that does not exist.
    const TextureCase cases[] = {
        {"inside.png", "inside.png"},
        {"models\\beside.png", "models/beside.png"},
        {"outside.png", "outside.png"},
        {outside, outside},
        {"beside.png", ""},
        {"../inside.png", ""},
        {"C:\\textures\\missing.png", ""},
        {"file:///missing.png", ""},
    };
    for (const TextureCase &c : cases) {
        SCOPED_TRACE(c.path);
        // The material file is rewritten for each case before the model is loaded again.
        writeFile("project/models/box.mtl", boxMaterial(c.path));
        ModelAssimp *box = model("models/box.obj");
        ASSERT_NE(box, nullptr);
        std::string log = captureLog([&] { ASSERT_TRUE(box->load()); });
        Texture *texture = box->getMaterial(0)->getTexture(0);
        if (!c.image.empty()) {
            Image *image = MemoryManager<Image>::getInstance().getResource(c.image, false);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(texture, image->getTexture());
            EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
        } else {
            EXPECT_EQ(texture, defaultTexture.get());
            // A missing image leaves the default texture in place and logs this warning.
            EXPECT_NE(log.find("WARNING:\nImage not found, texture not added to material."), std::string::npos) << log;
        }
    }
}

// `loads` says whether load() returns true despite the problem. `entry` and the case's name must
// both appear in the log.
struct BadInput {
    const char *name;
    // Writes the fixture; the model's name is the case's name.
    void (*write)(const std::string &name);
    bool loads;
    const char *entry;  // what the log must say
};

void writeText(const std::string &name, const std::string &text) {
    // Binary mode writes the text byte for byte, with no line-ending translation.
    std::ofstream(name, std::ios::binary) << text;
}

// The box with an animation whose one channel has no keys, in Assimp's own format.
void writeAnimationWithoutKeys(const std::string &name) {
    Assimp::Importer importer;
    // The OBJ text is imported from memory with no post-processing flags, using the "obj" hint.
    // The importer keeps ownership of the scene it returns, so the scene is copied into one that
    // can be changed and later freed with aiFreeScene.
    const aiScene *box = importer.ReadFileFromMemory(BOX_OBJ, std::strlen(BOX_OBJ), 0, "obj");
    ASSERT_NE(box, nullptr);
    aiScene *scene = nullptr;
    aiCopyScene(box, &scene);
    auto *animation = new aiAnimation;
    animation->mName = "still";
    animation->mNumChannels = 1;
    // The single channel is default-constructed, so it has no keys of any kind; it names the root
    // node.
    animation->mChannels = new aiNodeAnim *[1]{new aiNodeAnim};
    animation->mChannels[0]->mNodeName = scene->mRootNode->mName;
    scene->mNumAnimations = 1;
    scene->mAnimations = new aiAnimation *[1]{animation};
    Assimp::Exporter exporter;
    // The scene is exported in Assimp's binary format under the case's name. aiFreeScene then
    // releases the copy, including the animation added to it.
    EXPECT_EQ(exporter.Export(scene, "assbin", name), AI_SUCCESS) << exporter.GetErrorString();
    aiFreeScene(scene);
}

// Each entry writes its own fixture under its name. The test then expects load() to return `loads`
// and the log to contain both `entry` and the name.
const BadInput BAD_INPUTS[] = {
    {"truncated.dae", [](const std::string &n) { writeText(n, readSample("Collada/duck.dae").substr(0, 4000)); },
     false, "Could not load file. file:'"},
    {"garbage.dae", [](const std::string &n) { writeText(n, std::string(3000, '\x07')); }, false,
     "Could not load file. file:'"},
    {"empty.obj", [](const std::string &n) { writeText(n, "# nothing but a comment\n"); }, false,
     "error:Validation failed: aiScene::mNumMeshes is 0"},
    // Assimp's own format reads, but models do not come in it.
    {"noKeys.assbin", writeAnimationWithoutKeys, false, "File type not supported. file:'"},
    {"model.xyzzy", [](const std::string &n) { writeText(n, BOX_OBJ); }, false,
     "File type not supported. file:'"},
    // Hierarchies that would overflow the stack inside the import library, refused
    // before it reads them.
    {"deep.dae", [](const std::string &n) { writeText(n, triangleCollada(nestedNodes(10000))); }, false,
     "error:node hierarchy 10000 levels deep, more than the 256 levels a model may have, refused before import"},
    {"loop.dae",
     [](const std::string &n) {
         // "top" brings in the library node "loop", which instances itself; the scan refuses this
         // and names the node by its id.
         writeText(n, triangleCollada("<node id=\"top\"><instance_node url=\"#loop\"/></node>",
                                      "<node id=\"loop\"><instance_geometry url=\"#tri\"/>"
                                      "<instance_node url=\"#loop\"/></node>"));
     },
     false, "error:node 'loop' contains itself through <instance_node>"},
    {"folder.obj", [](const std::string &n) { std::filesystem::create_directory(n); }, false, "Not a file. file:'"},
    {"missingTexture.obj",
     [](const std::string &n) {
         writeText(n, std::string(BOX_OBJ));
         // The OBJ text's mtllib line names box.mtl, so the material file is written under that
         // name beside the model.
         writeText("box.mtl", boxMaterial("nowhere.png"));
     },
     true, "Image not found, texture not added to material. file:'"},
    {"jpegTexture.obj",
     [](const std::string &n) {
         writeText(n, std::string(BOX_OBJ));
         writeText("box.mtl", boxMaterial("photo.jpg"));
         // A few bytes and some text under a .jpg name. Because the file exists, the log reports
         // its format, not a missing image.
         writeText("photo.jpg", "\xFF\xD8\xFF\xE0 not really a JPEG");
     },
     true, "Texture format not supported, only PNG images are. file:'"},
};

TEST_F(ModelAssimpTest, BadInputIsReportedWithItsEntry) {
    for (const BadInput &bad : BAD_INPUTS) {
        SCOPED_TRACE(bad.name);
        // The fixture is written under the case's name before model() is asked for it.
        bad.write(bad.name);
        ModelAssimp *subject = model(bad.name);
        ASSERT_NE(subject, nullptr);
        bool loaded = false;
        // `loaded` is set inside the lambda, so the log produced around load() can be searched
        // afterwards.
        std::string log = captureLog([&] { loaded = subject->load(); });
        EXPECT_EQ(loaded, bad.loads);
        EXPECT_NE(log.find(bad.entry), std::string::npos) << log;
        EXPECT_NE(log.find(bad.name), std::string::npos) << log;
        // For cases that still load, the first material keeps the default texture.
        if (bad.loads) {
            // What cannot be shown draws with the default texture.
            EXPECT_EQ(subject->getMaterial(0)->getTexture(0), defaultTexture.get());
        } else {
            // A failed load leaves the model unloaded, and drawing it must only log a warning.
            EXPECT_FALSE(subject->isLoaded());
            // Drawing what never loaded only warns.
            log = captureLog([&] { subject->draw(0.0); });
            EXPECT_NE(log.find("No scene imported successfully, can't draw"), std::string::npos) << log;
        }
    }
}

TEST_F(ModelAssimpTest, FailedReimportKeepsThePreviousModel) {
    writeFile("box.obj", BOX_OBJ);
    writeFile("box.mtl", boxMaterial(""));
    ModelAssimp *box = model("box.obj");
    ASSERT_TRUE(box->load());
    Mesh *mesh = box->getMesh(0);
    // The file is overwritten with nothing but a comment, which imports with no meshes, as in the
    // empty.obj case.
    writeFile("box.obj", "# saved halfway\n");
    std::string log = captureLog([&] { EXPECT_FALSE(box->load()); });
    // After the failed reimport the model is still loaded and returns the same Mesh object, not
    // just equal data.
    EXPECT_TRUE(box->isLoaded());
    EXPECT_EQ(box->getMesh(0), mesh);
}

TEST_F(ModelAssimpTest, ColladaNodeAnimationFollowsDemoTimeInTicks) {
    ModelAssimp *animated = model(copySample("Collada/box_nested_animation.dae"));
    ASSERT_NE(animated, nullptr);
    std::string log = captureLog([&] { ASSERT_TRUE(animated->load()); });
    const aiScene *scene = animated->getScene();
    ASSERT_GT(scene->mNumAnimations, 0u);
    const aiAnimation &animation = *scene->mAnimations[0];
    ASSERT_GT(animation.mNumChannels, 0u);
    const aiNodeAnim &channel = *animation.mChannels[0];
    ASSERT_GT(channel.mNumPositionKeys, 2u);
    const aiNode *node = scene->mRootNode->FindNode(channel.mNodeName);
    ASSERT_NE(node, nullptr);
    // A rate of zero or less falls back to 25 ticks per second, so dividing a key's tick time by
    // this rate gives seconds.
    const double ticksPerSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : 25.0;

    // At the time of each of several keys the node stands at that key.
    for (unsigned int k : {0u, channel.mNumPositionKeys / 2, channel.mNumPositionKeys - 1}) {
        const aiVectorKey &key = channel.mPositionKeys[k];
        SCOPED_TRACE(k);
        // getNodeTransform takes seconds. For example, tick 48 at 24 ticks per second is 2
        // seconds.
        NodeTransform transform = animated->getNodeTransform(*node, key.mTime / ticksPerSecond);
        EXPECT_NEAR(transform.position.x, key.mValue.x, 1e-4);
        EXPECT_NEAR(transform.position.y, key.mValue.y, 1e-4);
        EXPECT_NEAR(transform.position.z, key.mValue.z, 1e-4);
    }
    // The file moves the node between its first and last key.
    const aiVector3D &first = channel.mPositionKeys[0].mValue;
    const aiVector3D &last = channel.mPositionKeys[channel.mNumPositionKeys - 1].mValue;
    // This makes sure the key checks above do not pass just because the node stands still.
    EXPECT_GT((last - first).Length(), 0.1f);
}

TEST_F(ModelAssimpTest, AssimpMessagesReachTheLogAtTheirLevel) {
    // TRACE lets every level through, so all three lines below reach the log.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    std::string log = captureLog([] {
        // Each line carries a level prefix as written. The log must hold INFO and all three texts,
        // but never the word WARNING, not even for the warning line.
        AssimpCustomLogStream::logPrint("Warn,  T0: a warning\n");
        AssimpCustomLogStream::logPrint("Error, T0: an error\n");
        AssimpCustomLogStream::logPrint("Info,  T0: some news\n");
    });
    EXPECT_NE(log.find("INFO"), std::string::npos) << log;
    EXPECT_NE(log.find("a warning"), std::string::npos);
    EXPECT_NE(log.find("an error"), std::string::npos);
    EXPECT_NE(log.find("some news"), std::string::npos);
    EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;

    // Through a real import: at TRACE the importer's own progress appears at DEBUG;
    // above TRACE only its warnings and errors are asked for.
    writeFile("box.obj", BOX_OBJ);
    writeFile("box.mtl", boxMaterial(""));
    // A progress message from the import pipeline. It must appear at TRACE and be absent at DEBUG.
    const char *const progress = "Leaving post processing pipeline";
    log = captureLog([&] { ASSERT_TRUE(model("box.obj")->load()); });
    EXPECT_NE(log.find(progress), std::string::npos) << log;
    // The same import runs again at DEBUG, where only the importer's warnings and errors are
    // requested.
    LoggerSettings::getInstance().logLevel = LOG_LEVEL_DEBUG;
    log = captureLog([&] { ASSERT_TRUE(model("box.obj")->load()); });
    EXPECT_EQ(log.find(progress), std::string::npos) << log;
}

}  // namespace
