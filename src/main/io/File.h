// A data file of the project: its name resolved against the project path, then the
// working directory, then the compiled-in files; the last versions of its bytes; the
// modification test behind hot reload; and the diff of its last two versions through the
// configured diff command. Base of every file-backed resource.
#pragma once

#include "io/FileStamp.h"
#include "io/ManagedMemoryObject.h"
#include "time/TimePoint.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EmbeddedResource;

// One version of a file's bytes: the data followed by one NUL that no size counts.
using FileBuffer = std::vector<char>;
// A buffer holding size bytes from data (zeros when data is null) and the NUL.
std::unique_ptr<FileBuffer> makeFileBuffer(const char *data, size_t size);

// The prefix of every resource name: "data/" until setProjectPath replaces it; when not
// empty it ends with "/".
const std::string &getProjectPath();
void setProjectPath(const std::string &path);
// Why a file may be missing that has to do with the project path: "" when the project
// path in use is the one asked for, else a reason to append to the message.
std::string getProjectPathProblem();

class File : public ManagedMemoryObject {
public:
    // Upper bound of the settle loop in modified(): a file that keeps changing for this
    // many grace periods is reported as not (yet) modified and tested again later.
    static constexpr int MAX_SETTLE_WAITS = FILE_MAX_SETTLE_WAITS;

    explicit File(const std::string &path);
    File(const File &other) = default;
    File &operator=(const File &other) = default;
    ~File() override = default;

    const std::string &getName() const override;
    virtual bool isSupported() const;
    virtual bool isLoaded() const;
    // Reads the file from disk (or the compiled-in bytes) as a new version. This base
    // version cannot roll back.
    virtual bool load(bool rollback);
    // historyIndex 0 reads the file; 1 or more appends a copy of an older version.
    virtual bool loadRaw(int historyIndex);
    virtual int getHistorySize() const;
    // Appends a version and trims the oldest beyond the "fileHistorySize" setting.
    virtual void addData(std::unique_ptr<FileBuffer> buffer);
    // Logs the difference between the previous and the newest version through the
    // diff command, when diffing is on for this file and in the settings. True when the
    // command ran and its output was logged.
    virtual bool compareFiles();

    const std::string &getFilePath() const { return path; }
    std::string getExtension() const;
    // The extension in lower case: the file managers choose their files by it.
    std::string getLowerCaseExtension() const;
    bool exists() const;
    // Only a regular file (or a compiled-in one) is a file.
    bool isFile() const;
    // Why a loader cannot read this file ("Not a file", "File type not supported"), or
    // null when it can.
    const char *getLoadProblem() const;
    // The first steps of every resource loader: the load time is noted (a file that keeps
    // failing is tried again only once it changes), and a file the loader cannot read is
    // refused with an ERROR naming the problem. False when refused.
    bool beginLoad();
    // beginLoad, then the file's bytes read as its newest version (ERROR "Could not load
    // file" when they cannot be).
    bool beginLoadWithData();
    bool isDirectory() const;
    uint64_t getFileSize();
    // When the file last changed on disk, at the status times' full resolution; 0 for a
    // compiled-in file or a path whose status cannot be read.
    TimePoint getLastModified();
    // True once the file on disk is another than the one loaded (its inode, size or
    // status times differ) and has been still for one grace period. A set stopRequested
    // ends the wait early with false.
    bool modified(const std::atomic<bool> *stopRequested = nullptr);
    // The newest version, null when nothing is loaded.
    const char *getData() const;
    // Size of the newest version without its NUL; 0 when nothing is loaded.
    uint64_t getDataSize() const;
    // Replaces the newest version in place (the count of versions stays); false when
    // there is none.
    bool replaceData(std::unique_ptr<FileBuffer> buffer);
    void setModifyGracePeriod(int32_t milliseconds) { modifyGracePeriod = milliseconds; }
    int32_t getModifyGracePeriod() const { return modifyGracePeriod; }
    bool isRefreshable() const { return refreshable; }
    const EmbeddedResource *getEmbeddedResource() const { return embedded; }
    std::vector<File> getDirectoryFiles() const;

    TimePoint getLastLoaded() const { return lastLoaded; }
    // Notes the load time and what the file on disk is now, the stamp the modification
    // test compares with. Loaders call it before they read the file, so that a save
    // during the read is seen as a change afterwards rather than lost.
    void setLastLoaded(TimePoint time);
    const FileStamp &getLoadedStamp() const { return loadedStamp; }
    bool isDiffEnabled() const { return diffEnabled; }
    void setDiffEnabled(bool enabled) { diffEnabled = enabled; }

private:
    TimePoint lastLoaded{0};
    FileStamp loadedStamp;
    std::vector<FileBuffer> versions;
    bool diffEnabled = false;
    std::string path;
    int32_t modifyGracePeriod;
    bool refreshable = true;
    const EmbeddedResource *embedded = nullptr;
};
