// The sync source of automatic uniforms.
#include "graphics/UniformSyncSource.h"

namespace {

// The installed sync, held without taking ownership; null until setUniformSyncSource is called and
// again after it is called with null.
UniformSyncSource *source = nullptr;

}  // namespace

void setUniformSyncSource(UniformSyncSource *sync) {
    source = sync;
}

UniformSyncSource *getUniformSyncSource() {
    return source;
}

// Only the first underscore is swapped. For example, light_pos_x tries light:pos_x, then
// light_pos_x, and is empty when neither track exists.
std::string findUniformSyncTrack(const std::string &uniformName) {
    if (!source) {
        return "";
    }
    size_t underscore = uniformName.find('_');
    if (underscore != std::string::npos) {
        std::string grouped = uniformName;
        grouped[underscore] = ':';
        if (source->hasTrack(grouped)) {
            return grouped;
        }
    }
    return source->hasTrack(uniformName) ? uniformName : "";
}
