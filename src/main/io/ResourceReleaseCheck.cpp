// The lent error check; see ResourceReleaseCheck.h.
#include "io/ResourceReleaseCheck.h"

namespace {

// A plain pointer: managers cleared at program end may ask after the renderer is gone.
ResourceReleaseCheck releaseCheck = nullptr;

}  // namespace

void setResourceReleaseCheck(ResourceReleaseCheck check) { releaseCheck = check; }

bool resourceReleaseLeftErrors() { return releaseCheck != nullptr && releaseCheck(); }
