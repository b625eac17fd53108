// The image base: a large file (longer modification grace period) owning its texture.
#include "graphics/Image.h"

#include "Logger.h"
#include "Settings.h"
#include "graphics/Texture.h"

Image::Image(const std::string &name) : File(name) {
    setModifyGracePeriod(GuiSettings::getInstance().largeFileModifyGracePeriod);
}

Image::~Image() {
    if (texture) {
        LOG_TRACE("Deconstructing image and texture. file:'%s', texture:%p", getFilePath().c_str(),
                  static_cast<void *>(texture));
        delete texture;
        texture = nullptr;
    }
}
