// Light values, the shadow-map rule and the log text.
#include "graphics/Light.h"

#include "Logger.h"

#include <sstream>

namespace {

// setType accepts any int, so a value outside the three light types prints as UNKNOWN instead of
// failing.
const char *typeName(int type) {
    switch (type) {
    case LIGHT_TYPE_DIRECTIONAL:
        return "DIRECTIONAL";
    case LIGHT_TYPE_POINT:
        return "POINT";
    case LIGHT_TYPE_SPOT:
        return "SPOT";
    default:
        return "UNKNOWN";
    }
}

// Appends one colour as its four labelled components, preceded by a comma separator.
void writeColor(std::ostringstream &text, const char *label, const Color &color) {
    text << ", " << label << ": r:" << color.r << ", g:" << color.g << ", b:" << color.b << ", a:" << color.a;
}

}  // namespace

// A refused request logs the light's full toString text and leaves the flag unchanged.
void Light::setGenerateShadowMap(bool on) {
    if (on && type != LIGHT_TYPE_SPOT) {
        LOG_WARNING("Shadow maps can't be generated from this type of light! %s", toString().c_str());
        return;
    }
    shadows = on;
}

// Shadows print as 1 or 0, and the colours follow position and direction in ambient, diffuse,
// specular order.
std::string Light::toString() const {
    std::ostringstream text;
    text << "name: " << name << ", type: " << typeName(type) << ", shadows: " << (shadows ? 1 : 0)
         << ", position: x:" << position.x << ", y:" << position.y << ", z:" << position.z
         << ", direction: x:" << direction.x << ", y:" << direction.y << ", z:" << direction.z;
    writeColor(text, "ambient", ambient);
    writeColor(text, "diffuse", diffuse);
    writeColor(text, "specular", specular);
    return text.str();
}
