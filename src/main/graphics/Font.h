// A TrueType font file: a resource cached by name in the font manager, drawing one
// line of text centred on a point of the current model space.
#pragma once

#include "io/File.h"

#include <cstdint>
#include <string>

class Font : public File {
public:
    // Font files are large: they get the longer wait for a save to settle.
    explicit Font(const std::string &name);

    bool isSupported() const override = 0;
    bool load(bool rollback) override = 0;
    // Draws `text` centred on (x, y) at `size` pixels of the font's atlas; z is unused.
    virtual void drawText(double x, double y, double z, double size, const std::string &text) = 0;

    // True when the last load failed and the file has not changed since: scripts set
    // their font every frame, and a file that cannot load is tried, and its failure
    // logged, once until it changes.
    bool isFailedUnchanged();

protected:
    // Loads record their outcome against the file's modification time.
    void recordLoadResult(bool loaded);

private:
    bool lastLoadFailed = false;
    uint64_t failedModified = 0;
};
