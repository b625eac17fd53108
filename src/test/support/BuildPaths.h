// Where the build put the programs the tests start and where the source tree lies, for
// the tests that run a program or read a file of the tree (the example, the README,
// fixtures). Only BuildPaths.cpp is compiled with them: no other file's compile depends
// on where the tree or the build lies, so that a clone elsewhere reuses its objects.
// Each is a constant array, set before any test's own static objects are made.
#pragma once

extern const char engineSourceDir[];
extern const char engineBinary[];
extern const char engineTestLibrary[];  // the test library's path without ".so"
extern const char engineExitWhilePlayingBinary[];
extern const char engineReferenceBinary[];
extern const char engineDecodeOnceBinary[];
