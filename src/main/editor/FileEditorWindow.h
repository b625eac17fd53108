// A read-only view of a text file (a script, a shader, the documentation) with a
// "Reload" button; the text follows the file's newest loaded version.
#pragma once

class File;

class FileEditorWindow {
public:
    FileEditorWindow() = default;
    explicit FileEditorWindow(File *file) : file(file) {}

    void Draw(const char *title, bool *open);
    bool isReadOnly() const { return readOnly; }

private:
    bool readOnly = true;
    File *file = nullptr;
};
