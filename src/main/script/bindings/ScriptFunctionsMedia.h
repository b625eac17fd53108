// Script functions of the media group built so far: the audio functions and
// imageLoadImage (image files, framebuffer textures and the spectrum "fft0").
#pragma once

#include "script/bindings/ScriptBindings.h"

void addMediaFunctions(ScriptBindingSet &set);
