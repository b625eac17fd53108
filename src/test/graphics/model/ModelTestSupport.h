// Model tests on real GL in a scratch directory that is the project: the default
// program linked, a white default texture, Debian's sample models copied in by name,
// and every model, image and framebuffer released before the window goes.
#pragma once

#include "graphics/ShaderTestSupport.h"

#include "graphics/FboOpenGl.h"
#include "graphics/ImageStb.h"
#include "graphics/TextureOpenGl.h"
#include "graphics/model/ModelAssimp.h"

#include <filesystem>
#include <string>

// Where Debian's assimp-testmodels package puts its files.
inline const std::string SAMPLE_MODELS = "/usr/share/assimp/models/";

class ModelTest : public ShaderTest {
protected:
    explicit ModelTest(uint32_t width = 64, uint32_t height = 64) : ShaderTest(width, height) {}

    void SetUp() override {
        ShaderTest::SetUp();
        // The scratch directory is the project, as the command line makes the working
        // directory the project when no project directory exists: textures are looked
        // up in the project only.
        setProjectPathQuietly("");
        ASSERT_TRUE(loadDefaultShaders());
        ASSERT_NE(linkProgram("Default", {}), nullptr);
        const uint8_t white[4] = {255, 255, 255, 255};
        defaultTexture.reset(TextureOpenGl::newInstance());
        ASSERT_TRUE(defaultTexture->create(1, 1, white));
        Texture::setDefault(defaultTexture.get());
        TextureOpenGl::setDefault();
    }

    void TearDown() override {
        MemoryManager<Model>::getInstance().clear();
        MemoryManager<Image>::getInstance().clear();
        MemoryManager<Fbo>::getInstance().clear();
        Texture::setDefault(nullptr);
        defaultTexture.reset();
        ShaderTest::TearDown();
    }

    // Copies a sample model into the scratch directory under its own file name.
    static std::string copySample(const std::string &relativePath) {
        const std::string name = std::filesystem::path(relativePath).filename().string();
        std::filesystem::copy_file(SAMPLE_MODELS + relativePath, name,
                                   std::filesystem::copy_options::overwrite_existing);
        return name;
    }

    static ModelAssimp *model(const std::string &name) {
        return dynamic_cast<ModelAssimp *>(MemoryManager<Model>::getInstance().getResource(name, false));
    }

    std::unique_ptr<TextureOpenGl> defaultTexture;
};
