// Material binding: textures in ascending unit order on bind and on unbind, so the
// texture bind stack sees them as a matched group.
#include "graphics/Material.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/ShaderProgram.h"
#include "graphics/Texture.h"

#include <sstream>

namespace {
// Shared by all materials: bind sets it, unbind clears it, getCurrent reads it.
Material *currentMaterial = nullptr;
}

Material *Material::getCurrent() { return currentMaterial; }

// A later call on the same unit replaces its texture; a null texture stays in the map, but bind,
// unbind and toString skip it.
void Material::setTexture(Texture *texture, uint32_t unit) {
    uint32_t maxTextureUnits = DemoSettings::getInstance().graphics.maxTextureUnits;
    if (unit >= maxTextureUnits) {
        LOG_ERROR("Cannot set texture to unit %u, maxTextureUnits:%u", unit, maxTextureUnits);
        return;
    }
    textures[unit] = texture;
}

Texture *Material::getTexture(uint32_t unit) const {
    auto entry = textures.find(unit);
    return entry == textures.end() ? nullptr : entry->second;
}

void Material::bind() {
    currentMaterial = this;
    // std::map iterates units in ascending order, so units 0, 2 and 5 bind in that order.
    for (const auto &[unit, texture] : textures) {
        if (texture) {
            texture->bind(unit);
        }
    }
    // Binding assigns the program's uniforms, the material's own among them.
    if (shaderProgram) {
        shaderProgram->bind();
    } else {
        ShaderProgram::useCurrentBind();
    }
}

void Material::unbind() {
    // Cleared first; then the program is unbound before the textures, the reverse of bind, which
    // does textures before the program.
    currentMaterial = nullptr;
    if (shaderProgram) {
        shaderProgram->unbind();
    }
    for (const auto &[unit, texture] : textures) {
        if (texture) {
            texture->unbind(unit);
        }
    }
}

std::string Material::toString() const {
    std::ostringstream text;
    auto color = [&text](const char *label, const Color &c) {
        text << ", " << label << ": r:" << c.r << ", g:" << c.g << ", b:" << c.b << ", a:" << c.a;
    };
    text << "name: " << name;
    color("ambient", ambient);
    color("diffuse", diffuse);
    color("specular", specular);
    text << ", shininess: " << shininess;
    // Only units holding a texture are listed, each printed as the texture's address.
    for (const auto &[unit, texture] : textures) {
        if (texture) {
            text << ", texture" << unit << ":" << static_cast<const void *>(texture);
        }
    }
    return text.str();
}
