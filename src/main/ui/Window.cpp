/*
 * Stores a window's title and suffix and reports whether either changed.
 */
#include "ui/Window.h"

bool Window::setTitle(const std::string &newTitle, const std::string &newSuffix) {
    bool changed = newTitle != title || newSuffix != titleSuffix;
    title = newTitle;
    titleSuffix = newSuffix;
    return changed;
}
