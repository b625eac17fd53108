/*
 * Each path macro given to this file's compile becomes a constant array, which the tests read
 * through the header's extern declarations.
 */
#include "support/BuildPaths.h"

const char engineSourceDir[] = ENGINE_SOURCE_DIR;
const char engineBinary[] = ENGINE_BINARY;
const char engineTestLibrary[] = ENGINE_TEST_LIBRARY;
const char engineExitWhilePlayingBinary[] = ENGINE_EXIT_WHILE_PLAYING_BINARY;
const char engineReferenceBinary[] = ENGINE_REFERENCE_BINARY;
const char engineDecodeOnceBinary[] = ENGINE_DECODE_ONCE_BINARY;
