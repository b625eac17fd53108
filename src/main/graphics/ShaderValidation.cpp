// The external GLSL validator of tool mode: a once-per-process health check that
// silences validation when the tool is missing, then one run per shader on a temporary
// copy of the text to be compiled, whose report is given the shader's own file name.
// Commands never go through a shell: the template is split into arguments and the
// temporary file name fills a whole argument.
#include "graphics/ShaderOpenGl.h"

#include "Logger.h"
#include "Settings.h"
#include "io/Process.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

bool validatorHealthChecked = false;

std::string temporaryFilePattern() {
    const char *directory = getenv("TMPDIR");
    std::string pattern = directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    // A relative directory starting with "-" would read as an option of the validator.
    if (pattern[0] == '-') {
        pattern = "./" + pattern;
    }
    return pattern + "engine_glsl_XXXXXX";
}

}  // namespace

int ShaderOpenGl::runProcess(const std::string &commandTemplate) {
    Process::Result result = Process::run(commandTemplate);
    return result.started ? result.exitStatus : PROCESS_NOT_STARTED;
}

void ShaderOpenGl::resetValidatorHealthCheck() {
    validatorHealthChecked = false;
}

bool ShaderOpenGl::validate(const std::string &text) {
    GuiSettings &settings = GuiSettings::getInstance();
    if (!settings.glslValidator) {
        LOG_TRACE("Omitted GLSL validation, validation disabled in settings. file:'%s'", getFilePath().c_str());
        return true;
    }
    if (!validatorHealthChecked) {
        validatorHealthChecked = true;
        if (runProcess(settings.glslValidatorHealthCommand) != 0) {
            settings.glslValidator = false;
            LOG_WARNING("Could not find GLSL validator. command:'%s'", settings.glslValidatorHealthCommand.c_str());
            return true;
        }
    }

    if (getData() == nullptr || getDataSize() == 0 || text.empty()) {
        LOG_WARNING("Shader has no data, can't validate. file:'%s'", getFilePath().c_str());
        return false;
    }

    std::string pattern = temporaryFilePattern();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    const std::string temporaryFile = name.data();
    FILE *file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            close(fd);
            unlink(temporaryFile.c_str());
        }
        LOG_WARNING("Could not open temporary file for writing. temporaryFile:'%s', shader:'%s'",
                    temporaryFile.c_str(), getFilePath().c_str());
        return false;
    }
    const size_t length = text.size();
    size_t written = fwrite(text.data(), 1, length, file);
    if (fclose(file) != 0) {
        written = 0;
    }
    if (written < length) {
        LOG_WARNING("Could not write temporary file. temporaryFile:'%s', shader:'%s', writtenBytes:%d",
                    temporaryFile.c_str(), getFilePath().c_str(), static_cast<int>(written));
        unlink(temporaryFile.c_str());
        return false;
    }

    const Process::Substitutions substitutions = {{"<type>", getStageWord()}, {"<file>", temporaryFile}};
    // One run gives both the exit code and the report, so the validator never has to
    // run a second time for its output.
    Process::Result result = Process::run(settings.glslValidatorCommand, substitutions);
    unlink(temporaryFile.c_str());
    if (!result.started) {
        LOG_WARNING("Could not run validator. command:'%s', shader:'%s'", settings.glslValidatorCommand.c_str(),
                    getFilePath().c_str());
        return false;
    }
    if (result.exitStatus != 0) {
        // The report speaks of the temporary copy; the demo maker knows the shader's file.
        std::string report = result.output;
        for (size_t at = report.find(temporaryFile); at != std::string::npos;
             at = report.find(temporaryFile, at + getFilePath().size())) {
            report.replace(at, temporaryFile.size(), getFilePath());
        }
        LOG_WARNING("Shader not valid GLSL. shader:'%s', returnCode:%d, validation results:\n%s",
                    getFilePath().c_str(), result.exitStatus, report.c_str());
        return false;
    }
    LOG_TRACE("Shader is valid GLSL. shader:'%s'", getFilePath().c_str());
    return true;
}
