// Automatic uniforms: after each link the program's active uniforms are sorted by
// declared type and matched by name against what the engine knows (matrices, time,
// Shadertoy inputs, samplers, lights, material, camera); each match becomes a function
// in the program's table that reads the current value and hands it to OpenGL at every
// bind. Values are never cached, so every draw sees the state of its own moment.
#include "graphics/ShaderProgramOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Camera.h"
#include "graphics/FrameState.h"
#include "graphics/GraphicsOpenGl.h"
#include "graphics/LightManager.h"
#include "graphics/Material.h"
#include "graphics/UniformSyncSource.h"
#include "graphics/Shadow.h"
#include "math/TransformationMatrixGlm.h"
#include "profiler/Profiler.h"
#include "time/SystemTime.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstdlib>
#include <ctime>
#include <regex>

namespace {

struct CategoryOfType {
    GLenum type;
    UniformCategory category;
};

// Searched linearly by getUniformCategory. Double types fall into the float categories, and any
// type not listed becomes OTHER and is never bound automatically.
const CategoryOfType UNIFORM_CATEGORIES[] = {
    {GL_FLOAT_MAT4, UNIFORM_CATEGORY_MAT4},   {GL_DOUBLE_MAT4, UNIFORM_CATEGORY_MAT4},
    {GL_FLOAT_MAT3, UNIFORM_CATEGORY_MAT3},   {GL_DOUBLE_MAT3, UNIFORM_CATEGORY_MAT3},
    {GL_SAMPLER_1D, UNIFORM_CATEGORY_SAMPLER}, {GL_SAMPLER_2D, UNIFORM_CATEGORY_SAMPLER},
    {GL_SAMPLER_3D, UNIFORM_CATEGORY_SAMPLER}, {GL_FLOAT_VEC4, UNIFORM_CATEGORY_VEC4},
    {GL_DOUBLE_VEC4, UNIFORM_CATEGORY_VEC4},   {GL_FLOAT_VEC3, UNIFORM_CATEGORY_VEC3},
    {GL_DOUBLE_VEC3, UNIFORM_CATEGORY_VEC3},   {GL_FLOAT_VEC2, UNIFORM_CATEGORY_VEC2},
    {GL_DOUBLE_VEC2, UNIFORM_CATEGORY_VEC2},   {GL_FLOAT, UNIFORM_CATEGORY_FLOAT},
    {GL_DOUBLE, UNIFORM_CATEGORY_FLOAT},       {GL_INT, UNIFORM_CATEGORY_INT},
};

// Compiled once on first use. regex_match needs the whole name to match, and only one index digit
// from 0 to 3 is accepted, so "light[4].diffuse" falls through to the later checks.
const std::regex &lightPattern() {
    static const std::regex pattern(R"(light\[([0-3])\]\.([\w]+))", std::regex::ECMAScript);
    return pattern;
}

const std::regex &cameraPattern() {
    static const std::regex pattern(R"(camera\.([\w]+))", std::regex::ECMAScript);
    return pattern;
}

const std::regex &materialPattern() {
    static const std::regex pattern(R"(material\.([\w]+))", std::regex::ECMAScript);
    return pattern;
}

// The prefix is group 1 and the digits are group 2, which becomes the texture unit. Example:
// "texture2" gives unit 2 and "shadow10" gives unit 10.
const std::regex &samplerPattern() {
    static const std::regex pattern(R"((texture|iChannel|shadow)([0-9]+))", std::regex::ECMAScript);
    return pattern;
}

// Only indices 0 to 3 match; other names of that form fall through to the named table.
const std::regex &channelResolutionPattern() {
    static const std::regex pattern(R"((iChannelResolution)([0-3]))", std::regex::ECMAScript);
    return pattern;
}

void colorToFloats(const Color &color, float *values) {
    values[0] = static_cast<float>(color.r);
    values[1] = static_cast<float>(color.g);
    values[2] = static_cast<float>(color.b);
    values[3] = static_cast<float>(color.a);
}

// w is 1 for positions and 0 for directions, the usual homogeneous forms of points and directions.
void vectorToFloats(const Vector3 &vector, float w, float *values) {
    values[0] = static_cast<float>(vector.x);
    values[1] = static_cast<float>(vector.y);
    values[2] = static_cast<float>(vector.z);
    values[3] = w;
}

// (year, month 1-12, day of month, seconds of the day) of the system clock in UTC.
void currentDate(float *values) {
    // Milliseconds are truncated to whole seconds. tm_year counts from 1900 and tm_mon from 0,
    // hence the offsets. Example: 13:05:30 gives 13*3600 + 5*60 + 30 = 47130.
    const time_t seconds = static_cast<time_t>(SystemTime::getTimeInMilliseconds() / 1000);
    struct tm date {};
    gmtime_r(&seconds, &date);
    values[0] = static_cast<float>(date.tm_year + 1900);
    values[1] = static_cast<float>(date.tm_mon + 1);
    values[2] = static_cast<float>(date.tm_mday);
    values[3] = static_cast<float>(date.tm_hour * 3600 + date.tm_min * 60 + date.tm_sec);
}

float demoSeconds() {
    return static_cast<float>(FrameState::getInstance().getTimeInSeconds());
}

using MemberSource = std::function<void(float *)>;

// The members of light i that shaders receive, as four floats each.
MemberSource lightMember(uint32_t index, const std::string &member) {
    // The light is looked up by index at every call, not at registration. type goes into v[0] as a
    // number with the rest zero. An unknown member returns null and the uniform gets no function.
    if (member == "diffuse") {
        return [index](float *v) { colorToFloats(LightManager::getInstance().getLight(index).getDiffuse(), v); };
    }
    if (member == "ambient") {
        return [index](float *v) { colorToFloats(LightManager::getInstance().getLight(index).getAmbient(), v); };
    }
    if (member == "specular") {
        return [index](float *v) { colorToFloats(LightManager::getInstance().getLight(index).getSpecular(), v); };
    }
    if (member == "position") {
        return [index](float *v) {
            vectorToFloats(LightManager::getInstance().getLight(index).getPosition(), 1.0f, v);
        };
    }
    if (member == "direction") {
        return [index](float *v) {
            vectorToFloats(LightManager::getInstance().getLight(index).getDirection(), 0.0f, v);
        };
    }
    if (member == "type") {
        return [index](float *v) {
            v[0] = static_cast<float>(LightManager::getInstance().getLight(index).getType());
            v[1] = v[2] = v[3] = 0.0f;
        };
    }
    return nullptr;
}

MemberSource cameraMember(const std::string &member) {
    // The active camera is read at each call. lookAt is written with w 1, like the position.
    if (member == "position") {
        return [](float *v) { vectorToFloats(FrameState::getInstance().getActiveCamera().getPosition(), 1.0f, v); };
    }
    if (member == "lookAt") {
        return [](float *v) { vectorToFloats(FrameState::getInstance().getActiveCamera().getLookAt(), 1.0f, v); };
    }
    return nullptr;
}

// The current material's colours; opaque white while no material is bound.
MemberSource materialMember(const std::string &member) {
    using ColorOf = const Color &(Material::*)() const;
    // The getter is chosen once as a member pointer, while the current material is read at every
    // call.
    ColorOf colorOf = nullptr;
    if (member == "diffuse") {
        colorOf = &Material::getDiffuse;
    } else if (member == "ambient") {
        colorOf = &Material::getAmbient;
    } else if (member == "specular") {
        colorOf = &Material::getSpecular;
    } else {
        return nullptr;
    }
    return [colorOf](float *v) {
        const Material *material = Material::getCurrent();
        colorToFloats(material != nullptr ? (material->*colorOf)() : Color(1.0, 1.0, 1.0, 1.0), v);
    };
}

using Registration = bool (*)(ShaderProgramOpenGl &program, const std::string &name);

// A table entry matches only when both the name and the declared category agree. Example: "time"
// declared as int gets no function.
struct NamedUniform {
    UniformCategory category;
    const char *name;
    Registration registration;
};

// Logs and registers nothing; the false result tells the caller nothing was stored.
bool notSupported(ShaderProgramOpenGl &, const std::string &name) {
    LOG_WARNING("%s auto-binding not currently supported", name.c_str());
    return false;
}

using MatrixOf = const float *(TransformationMatrix::*)();

// A matrix of the stack, computed at the call.
template <MatrixOf matrixOf> bool matrix4(ShaderProgramOpenGl &p, const std::string &n) {
    GLint location = glGetUniformLocation(p.getId(), n.c_str());
    return p.setUniformFunction(n, location, [location] {
        TransformationMatrix &matrix = TransformationMatrixGlm::getInstance();
        glUniformMatrix4fv(location, 1, GL_FALSE, (matrix.*matrixOf)());
    });
}

// The engine values bound by uniform name and declared category.
const NamedUniform NAMED_UNIFORMS[] = {
    {UNIFORM_CATEGORY_MAT4, "mvp", matrix4<&TransformationMatrix::getMvp>},
    {UNIFORM_CATEGORY_MAT4, "projection", matrix4<&TransformationMatrix::getProjection>},
    {UNIFORM_CATEGORY_MAT4, "model", matrix4<&TransformationMatrix::getModel>},
    {UNIFORM_CATEGORY_MAT4, "view", matrix4<&TransformationMatrix::getView>},
    {UNIFORM_CATEGORY_MAT4, "shadowMvp",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         GLint location = glGetUniformLocation(p.getId(), n.c_str());
         return p.setUniformFunction(n, location, [location] {
             // Identity while no shadow is active, so the uniform is still written each time.
             static const glm::mat4 identity(1.0f);
             const Shadow *shadow = Shadow::getActive();
             glUniformMatrix4fv(location, 1, GL_FALSE, shadow ? shadow->getMvp() : glm::value_ptr(identity));
         });
     }},
    {UNIFORM_CATEGORY_MAT3, "normalMatrix",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         GLint location = glGetUniformLocation(p.getId(), n.c_str());
         return p.setUniformFunction(n, location, [location] {
             glUniformMatrix3fv(location, 1, GL_FALSE, TransformationMatrixGlm::getInstance().getNormalMatrix());
         });
     }},
    {UNIFORM_CATEGORY_VEC4, "color",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction4fv(n, [](float *v) { colorToFloats(GraphicsOpenGl::getInstance().getColor(), v); });
     }},
    {UNIFORM_CATEGORY_VEC4, "iDate",
     [](ShaderProgramOpenGl &p, const std::string &n) { return p.setUniformFunction4fv(n, currentDate); }},
    {UNIFORM_CATEGORY_VEC4, "iMouse", notSupported},
    {UNIFORM_CATEGORY_VEC3, "iResolution",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction3fv(n, [](float *v) {
             const GraphicsSettings &graphics = DemoSettings::getInstance().graphics;
             // Width, height and aspect ratio come from the settings at each call, not from a size
             // fixed at link time.
             v[0] = graphics.canvasWidth;
             v[1] = graphics.canvasHeight;
             v[2] = graphics.aspectRatio;
         });
     }},
    {UNIFORM_CATEGORY_FLOAT, "time",
     [](ShaderProgramOpenGl &p, const std::string &n) { return p.setUniformFunction1f(n, demoSeconds); }},
    {UNIFORM_CATEGORY_FLOAT, "iTime",
     [](ShaderProgramOpenGl &p, const std::string &n) { return p.setUniformFunction1f(n, demoSeconds); }},
    // The time one frame took, from the measured frame rate.
    {UNIFORM_CATEGORY_FLOAT, "iTimeDelta",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction1f(n, [] {
             double fps = FrameState::getInstance().getFrameRate();
             // Example: at 50 frames per second this gives 0.02. It is 0 until a positive rate has
             // been measured.
             return fps > 0.0 ? static_cast<float>(1.0 / fps) : 0.0f;
         });
     }},
    {UNIFORM_CATEGORY_FLOAT, "iFrameRate",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction1f(n, [] { return static_cast<float>(FrameState::getInstance().getFps()); });
     }},
    {UNIFORM_CATEGORY_INT, "iFrame",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction1i(
             n, [] { return static_cast<int>(FrameState::getInstance().getFrameCount()); });
     }},
    // The output device's rate; 0 until the music has opened it.
    {UNIFORM_CATEGORY_FLOAT, "iSampleRate",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction1f(n, [] { return static_cast<float>(FrameState::getInstance().getSampleRate()); });
     }},
    {UNIFORM_CATEGORY_INT, "activeLightCount",
     [](ShaderProgramOpenGl &p, const std::string &n) {
         return p.setUniformFunction1i(
             n, [] { return static_cast<int>(LightManager::getInstance().getActiveLightCount()); });
     }},
};

}  // namespace

UniformCategory ShaderProgramOpenGl::getUniformCategory(GLenum type) {
    for (const CategoryOfType &entry : UNIFORM_CATEGORIES) {
        if (entry.type == type) {
            return entry.category;
        }
    }
    return UNIFORM_CATEGORY_OTHER;
}

// Storing under an existing name replaces the earlier function. Location -1, for an unknown or
// inactive name, stores nothing.
bool ShaderProgramOpenGl::setUniformFunction(const std::string &uniformName, GLint location,
                                             UniformFunction function) {
    if (location == -1) {
        LOG_WARNING("Uniform doesn't exist! uniformName:'%s', name:'%s'", uniformName.c_str(), getName().c_str());
        return false;
    }
    uniformFunctions[uniformName] = std::move(function);
    LOG_TRACE("Shader program '%s' uniform:'%s' auto-determined!", getName().c_str(), uniformName.c_str());
    return true;
}

bool ShaderProgramOpenGl::setUniformFunction1f(const std::string &uniformName, std::function<float()> source) {
    // Looked up in this program's object while linking, so the location only holds for this link.
    GLint location = glGetUniformLocation(programId, uniformName.c_str());
    return setUniformFunction(uniformName, location, [location, source] { glUniform1f(location, source()); });
}

bool ShaderProgramOpenGl::setUniformFunction3fv(const std::string &uniformName,
                                                std::function<void(float *)> source) {
    GLint location = glGetUniformLocation(programId, uniformName.c_str());
    return setUniformFunction(uniformName, location, [location, source] {
        // Four elements, so sources that always fill four floats stay in bounds; only the first
        // three are sent.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        source(values);
        glUniform3fv(location, 1, values);
    });
}

bool ShaderProgramOpenGl::setUniformFunction4fv(const std::string &uniformName,
                                                std::function<void(float *)> source) {
    GLint location = glGetUniformLocation(programId, uniformName.c_str());
    return setUniformFunction(uniformName, location, [location, source] {
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        source(values);
        glUniform4fv(location, 1, values);
    });
}

bool ShaderProgramOpenGl::setUniformFunction1i(const std::string &uniformName, std::function<int()> source) {
    GLint location = glGetUniformLocation(programId, uniformName.c_str());
    return setUniformFunction(uniformName, location, [location, source] { glUniform1i(location, source()); });
}

// enabled is optional; without it the value is written at every bind. The write step is a lambda
// without captures, converted to a plain function pointer.
bool ShaderProgramOpenGl::setMemberFunction(const std::string &uniformName, GLenum type, MemberSource source,
                                            std::function<bool()> enabled) {
    // The value goes out in the form the shader declares: a vec3 colour takes its rgb,
    // an int type its number. Writing a vec4 into a vec3 uniform would be refused by
    // OpenGL and leave the uniform unset.
    void (*write)(GLint, const float *) = nullptr;
    switch (type) {
    case GL_FLOAT_VEC4:
        write = [](GLint location, const float *v) { glUniform4fv(location, 1, v); };
        break;
    case GL_FLOAT_VEC3:
        write = [](GLint location, const float *v) { glUniform3fv(location, 1, v); };
        break;
    case GL_FLOAT:
        write = [](GLint location, const float *v) { glUniform1f(location, v[0]); };
        break;
    case GL_INT:
        // The float is truncated. Example: a light type of 2.0 is sent as 2.
        write = [](GLint location, const float *v) { glUniform1i(location, static_cast<GLint>(v[0])); };
        break;
    default:
        LOG_TRACE("Shader program '%s' uniform:'%s' type(%u) cannot take the value, not determined",
                  getName().c_str(), uniformName.c_str(), type);
        return false;
    }
    GLint location = glGetUniformLocation(programId, uniformName.c_str());
    return setUniformFunction(uniformName, location, [location, source, enabled, write] {
        if (enabled && !enabled()) {
            return;
        }
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        source(values);
        write(location, values);
    });
}

// Without a successful link there are no active uniforms to read, so the table is left as it is.
void ShaderProgramOpenGl::determineUniforms() {
    PROFILER_BLOCK("ShaderProgramOpenGl::determineUniforms");
    if (!linked) {
        LOG_ERROR("Shader must be linked in order to determine uniforms! name:'%s'", getName().c_str());
        return;
    }
    // A relink replaces the whole table: locations of the earlier link mean nothing in
    // the new program object.
    uniformFunctions.clear();

    forEachActiveUniform([this](const std::string &name, GLenum type) {
        determineUniform(name, type);
        return true;
    });
}

void ShaderProgramOpenGl::determineUniform(const std::string &name, GLenum type) {
    // The category is only used to filter. Light, material and camera names are then checked
    // against the exact declared type in setMemberFunction.
    const UniformCategory category = getUniformCategory(type);
    if (category == UNIFORM_CATEGORY_OTHER) {
        LOG_TRACE("Shader program '%s' uniform:'%s' type(%u) unknown, not determined", getName().c_str(),
                  name.c_str(), type);
        return;
    }

    std::smatch match;
    // The checks run in order: light, material, camera, sampler, channel resolution, named table,
    // then sync tracks for floats. The first family whose pattern matches decides, even when it
    // registers nothing.
    if (std::regex_match(name, match, lightPattern())) {
        // Registered for every declared light, written only while the light is
        // active: lights switched on after the link still reach the shader.
        const uint32_t index = static_cast<uint32_t>(std::stoul(match[1].str()));
        MemberSource source = lightMember(index, match[2].str());
        if (source) {
            // Example: with two active lights, light[2].diffuse is skipped at each bind and keeps
            // whatever value the program last held.
            setMemberFunction(name, type, source,
                              [index] { return index < LightManager::getInstance().getActiveLightCount(); });
        }
        return;
    }
    if (std::regex_match(name, match, materialPattern())) {
        MemberSource source = materialMember(match[1].str());
        if (source) {
            setMemberFunction(name, type, source);
        }
        return;
    }
    if (std::regex_match(name, match, cameraPattern())) {
        MemberSource source = cameraMember(match[1].str());
        if (source) {
            setMemberFunction(name, type, source);
        }
        return;
    }

    if (category == UNIFORM_CATEGORY_SAMPLER && std::regex_match(name, match, samplerPattern())) {
        // Digits beyond any texture unit count are no unit at all.
        const long unit = std::strtol(match[2].str().c_str(), nullptr, 10);
        // At most six digits, so the value fits an int; a longer run registers nothing.
        if (match[2].length() <= 6) {
            setUniformFunction1i(name, [unit] { return static_cast<int>(unit); });
        }
        return;
    }
    if (category == UNIFORM_CATEGORY_VEC3 && std::regex_match(name, channelResolutionPattern())) {
        notSupported(*this, name);
        return;
    }
    // Only the first matching entry runs, and its result is not checked.
    for (const NamedUniform &entry : NAMED_UNIFORMS) {
        if (entry.category == category && name == entry.name) {
            entry.registration(*this, name);
            return;
        }
    }
    // Any other float uniform is looked up by name as a sync track, where an empty name means
    // there is no track. The value is read at every bind and is 0 while no sync source exists.
    if (category == UNIFORM_CATEGORY_FLOAT) {
        std::string track = findUniformSyncTrack(name);
        if (!track.empty()) {
            setUniformFunction1f(name, [track] {
                UniformSyncSource *sync = getUniformSyncSource();
                return sync ? static_cast<float>(sync->getValue(track)) : 0.0f;
            });
        }
    }
}

void ShaderProgramOpenGl::assignUniforms() {
    PROFILER_BLOCK("ShaderProgramOpenGl::assignUniforms");
    // std::map iterates in key order, and empty functions are skipped.
    for (const auto &entry : uniformFunctions) {
        if (entry.second) {
            entry.second();
        }
    }
}
