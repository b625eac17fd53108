// Materials: texture units, binding order against the texture bind stack, the text form.
#include "support/GlTestFixture.h"
#include "support/GlTestProgram.h"
#include "support/TestSupport.h"

#include "graphics/Material.h"
#include "graphics/TextureOpenGl.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

TEST(Material, StartsEmptyAndRefusesUnitsPastTheLimit) {
    Material material;
    EXPECT_EQ(material.getName(), "N/A");
    EXPECT_EQ(material.getTexture(0), nullptr);
    EXPECT_DOUBLE_EQ(material.getShininess(), 10.0);
    // bind and unbind set and clear the current material, even with no textures.
    material.bind();
    EXPECT_EQ(Material::getCurrent(), &material);
    material.unbind();
    EXPECT_EQ(Material::getCurrent(), nullptr);

    // The pointer is only stored and compared here. Unit 4 is refused because the limit is four
    // units, 0 to 3.
    Texture *texture = reinterpret_cast<Texture *>(0x10);
    std::string log = captureStandardOutput([&] { material.setTexture(texture, 4); });
    EXPECT_NE(log.find("Cannot set texture to unit 4, maxTextureUnits:4"), std::string::npos) << log;
    // The refused texture leaves the texture map empty.
    EXPECT_TRUE(material.getTextures().empty());
}

TEST(Material, TextFormListsColoursAndTextures) {
    Material material;
    material.setName("stone");
    material.setAmbient(0.1, 0.2, 0.3, 1);
    material.setShininess(32.5);
    Texture *texture = reinterpret_cast<Texture *>(0x20);
    material.setTexture(texture, 2);
    // The text form lists only texture2, not unit 0 given null.
    material.setTexture(nullptr, 0);
    std::ostringstream address;
    // The expected address is formatted as the stream prints a void pointer.
    address << static_cast<const void *>(texture);
    EXPECT_EQ(material.toString(), "name: stone, ambient: r:0.1, g:0.2, b:0.3, a:1, diffuse: r:1, g:1, b:1, a:1, "
                                   "specular: r:1, g:1, b:1, a:1, shininess: 32.5, texture2:" +
                                       address.str());
}

using MaterialGlTest = GlTestFixture;

// Units are bound in ascending order and unbound in the same order; afterwards every
// unit shows the default texture again, not a texture of the material.
TEST_F(MaterialGlTest, BindsTexturesOnTheirUnitsAndReleasesThemAll) {
    std::unique_ptr<TextureOpenGl> white(TextureOpenGl::newInstance());
    std::unique_ptr<TextureOpenGl> first(TextureOpenGl::newInstance());
    std::unique_ptr<TextureOpenGl> second(TextureOpenGl::newInstance());
    const uint8_t pixel[4] = {255, 255, 255, 255};
    for (TextureOpenGl *texture : {white.get(), first.get(), second.get()}) {
        ASSERT_TRUE(texture->create(1, 1, pixel));
    }
    Texture::setDefault(white.get());

    Material material;
    // Textures are set out of order, unit 2 first, yet binding still goes in ascending unit order.
    material.setTexture(second.get(), 2);
    material.setTexture(first.get(), 0);
    material.bind();
    EXPECT_EQ(boundTexture(0), static_cast<GLint>(first->getId()));
    EXPECT_EQ(boundTexture(2), static_cast<GLint>(second->getId()));
    // Each bound material texture adds one entry to the bind stack.
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 2u);
    material.unbind();
    for (uint32_t unit : {0u, 2u}) {
        // After unbind each unit shows the default white texture, not first or second.
        EXPECT_EQ(boundTexture(unit), static_cast<GLint>(white->getId())) << unit;
    }
    EXPECT_EQ(TextureOpenGl::getBindStackSize(), 0u);
    // Clears the global default so later tests do not see a texture freed with this one.
    Texture::setDefault(nullptr);
}

}  // namespace
