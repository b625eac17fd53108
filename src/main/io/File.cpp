// File resolution, versions, modification test and diff. Status comes from stat();
// everything that opens a path opens it non-blocking and checks that it is a regular
// file first, so directories and FIFOs are never read as data.
#include "io/File.h"

#include "Logger.h"
#include "Settings.h"
#include "io/EmbeddedResourceManager.h"
#include "io/FileClock.h"
#include "io/Process.h"
#include "time/SystemTime.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Held in a function-local static, so it is initialised on first use whatever the order of static
// construction; setProjectPath replaces it and every File reads it when constructed.
std::string &projectPathText() {
    static std::string projectPath = "data/";
    return projectPath;
}

// The project path asked for when it was not there (files are then looked up in the
// working directory); empty otherwise.
std::string &missingProjectPath() {
    // Set only by setProjectPath when nothing exists at the path asked for; getProjectPathProblem
    // turns it into the text appended to messages.
    static std::string path;
    return path;
}

// True when stat succeeds, and status is filled only then; stat follows symbolic links, so a link
// to a file counts as that file.
bool statPath(const std::string &path, struct stat &status) {
    return stat(path.c_str(), &status) == 0;
}

// Opens a regular file for reading; -1 for anything else (missing, unreadable, a
// directory, a device or a FIFO, which must not block the caller).
int openRegularFile(const std::string &path) {
    // O_NONBLOCK keeps open from hanging on a FIFO that has no writer; O_CLOEXEC keeps the
    // descriptor out of programs this process starts, such as the diff command.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status;
    // Tested on the open descriptor rather than the path, so what is checked is what will be read.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::unique_ptr<FileBuffer> makeFileBuffer(const char *data, size_t size) {
    // One byte more than size, all zeros, so the copy is always followed by a NUL: size 3 gives 4
    // bytes, and size 0 gives a buffer holding only the NUL.
    auto buffer = std::make_unique<FileBuffer>(size + 1, '\0');
    if (data != nullptr && size > 0) {
        memcpy(buffer->data(), data, size);
    }
    return buffer;
}

const std::string &getProjectPath() {
    return projectPathText();
}

std::string getProjectPathProblem() {
    const std::string &missing = missingProjectPath();
    // Empty unless the last setProjectPath found nothing at its path.
    if (missing.empty()) {
        return "";
    }
    return " (the project path '" + missing + "' does not exist: files are looked up in the working directory)";
}

void setProjectPath(const std::string &path) {
    // Cleared first, so the File below resolves path on its own against the working directory; the
    // prefix stays empty whenever this function returns early.
    projectPathText() = "";
    missingProjectPath().clear();
    File directory(path);
    if (!directory.exists()) {
        LOG_TRACE("Project path '%s' not existing. Using current directory.", path.c_str());
        missingProjectPath() = path;
        return;
    }
    // A path that exists but is not a directory leaves the prefix empty without recording it as
    // missing, so getProjectPathProblem stays silent.
    if (!directory.isDirectory()) {
        LOG_ERROR("Project path is not a directory: '%s'", path.c_str());
        return;
    }
    std::string projectPath = path;
    // Example: "assets" becomes "assets/", while "assets/" is kept as it is.
    if (projectPath.empty() || projectPath.back() != '/') {
        projectPath += "/";
    }
    projectPathText() = projectPath;
    LOG_INFO("Project path: %s", projectPath.c_str());
}

// The grace period is read from the settings once, here; setModifyGracePeriod changes it for this
// file alone.
File::File(const std::string &name) : modifyGracePeriod(GuiSettings::getInstance().fileModifyGracePeriod) {
    struct stat status;
    // Resolution order: the project path in front of the name, then the name as given, then the
    // compiled-in files; the first that stat finds wins, and a name found nowhere keeps path equal
    // to name.
    path = getProjectPath() + name;
    if (statPath(path, status)) {
        return;
    }
    path = name;
    if (statPath(path, status)) {
        return;
    }
    // Looked up by the name as given, without the project path; false keeps a miss quiet, since a
    // file found nowhere is reported by its loaders.
    embedded = EmbeddedResourceManager::getInstance().getResource(name, false);
    if (embedded != nullptr) {
        // Compiled-in bytes never change, so the refresh manager leaves this file out of its
        // snapshots.
        refreshable = false;
    }
}

const std::string &File::getName() const {
    return path;
}

bool File::isSupported() const {
    return true;
}

bool File::isLoaded() const {
    return !versions.empty();
}

std::string File::getExtension() const {
    // Searches the whole path, so a dot in a directory name counts: "dir.v2/readme" gives
    // "v2/readme", while "a.tar.gz" gives "gz".
    size_t dot = path.rfind('.');
    if (dot == std::string::npos) {
        return "";
    }
    return path.substr(dot + 1);
}

std::string File::getLowerCaseExtension() const {
    std::string extension = getExtension();
    // Each char goes through unsigned char first, because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool File::exists() const {
    struct stat status;
    // A compiled-in file exists without touching the disk, where its name may match nothing.
    return embedded != nullptr || statPath(path, status);
}

bool File::isFile() const {
    struct stat status;
    return embedded != nullptr || (statPath(path, status) && S_ISREG(status.st_mode));
}

const char *File::getLoadProblem() const {
    if (!isFile()) {
        return "Not a file";
    }
    if (!isSupported()) {
        return "File type not supported";
    }
    return nullptr;
}

bool File::beginLoad() {
    // The load time is the file's change time on disk, not the current clock, and it is noted even
    // when the file is then refused.
    setLastLoaded(getLastModified());
    if (const char *problem = getLoadProblem()) {
        LOG_ERROR("%s. file:'%s'", problem, path.c_str());
        return false;
    }
    return true;
}

bool File::beginLoadWithData() {
    if (!beginLoad()) {
        return false;
    }
    // History index 0: the bytes come from disk or from the compiled-in data, never from an older
    // version.
    if (!loadRaw(0)) {
        LOG_ERROR("Could not load file. file:'%s'", path.c_str());
        return false;
    }
    return true;
}

bool File::isDirectory() const {
    struct stat status;
    return embedded == nullptr && statPath(path, status) && S_ISDIR(status.st_mode);
}

uint64_t File::getFileSize() {
    if (embedded != nullptr) {
        return embedded->getSize();
    }
    return measureFileSize(path);
}

TimePoint File::getLastModified() {
    if (embedded != nullptr) {
        // Zero for compiled-in bytes, which have no change time on disk.
        return TimePoint(0);
    }
    return TimePoint(readFileStamp(path).getLastChangeMilliseconds());
}

void File::setLastLoaded(TimePoint time) {
    lastLoaded = time;
    // A compiled-in file gets an empty stamp, which modified() never compares because it returns
    // early for such files.
    loadedStamp = embedded != nullptr ? FileStamp() : readFileStamp(path);
}

bool File::modified(const std::atomic<bool> *stopRequested) {
    // Nothing loaded means nothing to reload, and compiled-in bytes never change.
    if (!isLoaded() || embedded != nullptr) {
        return false;
    }
    // The sleep callback returns false to end the settle loop early once a stop is asked;
    // otherwise it sleeps for the time asked and lets the loop go on.
    return isSettledChange(path, loadedStamp, modifyGracePeriod, [stopRequested](uint64_t milliseconds) {
        if (stopRequested != nullptr && stopRequested->load()) {
            return false;
        }
        sleepOnFileClock(milliseconds);
        return true;
    });
}

bool File::load(bool rollback) {
    if (rollback) {
        // The base keeps no way back, so it refuses with a warning and leaves its versions as they
        // are.
        LOG_WARNING("Rollback not supported. file:'%s'", path.c_str());
        return false;
    }
    // Taken before the read: a save during the read shows as a change afterwards.
    const FileStamp stamp = embedded != nullptr ? FileStamp() : readFileStamp(path);
    if (!loadRaw(0)) {
        return false;
    }
    // Stamp and load time change only after a successful read, so a failed read leaves the old
    // stamp for the next modification test.
    loadedStamp = stamp;
    // The change time seen before the read, in milliseconds; 0 for a compiled-in file.
    lastLoaded = TimePoint(stamp.getLastChangeMilliseconds());
    return true;
}

bool File::loadRaw(int historyIndex) {
    std::unique_ptr<FileBuffer> buffer;
    // The index counts back from the newest version: with 3 versions, index 1 copies versions[1],
    // index 2 copies versions[0], and index 3 or more is refused.
    if (historyIndex >= 1) {
        int count = getHistorySize();
        if (count <= historyIndex) {
            LOG_DEBUG("Attempted to load non-existing file '%s' from history!", path.c_str());
            return false;
        }
        const FileBuffer &old = versions[static_cast<size_t>(count - 1 - historyIndex)];
        // The copy is appended as a new newest version; the older version stays where it is.
        buffer = makeFileBuffer(old.data(), strlen(old.data()));
    } else if (embedded != nullptr) {
        buffer = makeFileBuffer(reinterpret_cast<const char *>(embedded->getData()),
                                static_cast<size_t>(embedded->getSize()));
    } else {
        int fd = openRegularFile(path);
        // On success fdopen takes over the descriptor, so fclose closes it; when fdopen fails the
        // descriptor is closed by hand below.
        FILE *file = fd >= 0 ? fdopen(fd, "rb") : nullptr;
        if (file == nullptr) {
            if (fd >= 0) {
                close(fd);
            }
            // exists() tells a missing path apart from one that is there but cannot be opened as a
            // regular file.
            if (!exists()) {
                LOG_WARNING("File '%s' does not exist.", path.c_str());
            } else {
                LOG_ERROR("Could not open file '%s' for reading.", path.c_str());
            }
            return false;
        }
        // A zero size is refused as a failed load, so an empty file on disk never becomes a
        // version.
        uint64_t size = getFileSize();
        if (size == 0) {
            LOG_WARNING("Can't read '%s' to data. File is empty.", path.c_str());
            fclose(file);
            return false;
        }
        // Any size: a long song or video is read whole (hot reload compares times and
        // sizes, never contents). Memory that cannot be had is an error, not an end.
        try {
            buffer = std::make_unique<FileBuffer>(static_cast<size_t>(size) + 1, '\0');
        } catch (const std::bad_alloc &) {
            LOG_ERROR("Could not allocate memory to read file '%s'. size:%" PRIu64, path.c_str(), size);
            fclose(file);
            return false;
        }
        // Reads at most size bytes; the extra zero byte after them stays as the NUL, and a file
        // that shrank since its size was read gives fewer bytes and fails below.
        size_t readBytes = fread(buffer->data(), 1, static_cast<size_t>(size), file);
        fclose(file);
        if (readBytes != size) {
            LOG_ERROR("Could not read file '%s'. readBytes:%d, fileSize:%d", path.c_str(), static_cast<int>(readBytes),
                      static_cast<int>(size));
            return false;
        }
    }
    addData(std::move(buffer));
    return true;
}

int File::getHistorySize() const {
    return static_cast<int>(versions.size());
}

void File::addData(std::unique_ptr<FileBuffer> buffer) {
    if (!buffer) {
        LOG_WARNING("Attempting to add NULL data for file '%s'.", path.c_str());
        return;
    }
    // Moved in, so the caller's buffer is left empty.
    versions.push_back(std::move(*buffer));
    const int64_t historySize = GuiSettings::getInstance().fileHistorySize;
    // Keeps at most fileHistorySize + 1 versions, one trimmed per call: with the setting 2, the
    // fourth version drops the oldest and three remain.
    if (static_cast<int64_t>(versions.size()) - 1 > historySize) {
        versions.erase(versions.begin());
    }
}

const char *File::getData() const {
    return versions.empty() ? nullptr : versions.back().data();
}

uint64_t File::getDataSize() const {
    // size() - 1 leaves out the NUL that every buffer carries.
    return versions.empty() ? 0 : versions.back().size() - 1;
}

bool File::replaceData(std::unique_ptr<FileBuffer> buffer) {
    if (versions.empty() || !buffer) {
        return false;
    }
    // The count of versions stays the same, so history indexes keep pointing at the same older
    // versions.
    versions.back() = std::move(*buffer);
    return true;
}

bool File::compareFiles() {
    const GuiSettings &settings = GuiSettings::getInstance();
    // Needs two versions: the one before the newest is written to a temporary file and compared
    // with the file on disk, not with the newest version in memory.
    if (!settings.diff || !diffEnabled || versions.size() < 2) {
        return false;
    }

    const char *temporaryDirectory = getenv("TMPDIR");
    // TMPDIR when it is set and not empty, else /tmp; a slash is added only when missing.
    std::string pattern = temporaryDirectory != nullptr && temporaryDirectory[0] != '\0' ? temporaryDirectory : "/tmp";
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "engine_diff_XXXXXX";
    std::vector<char> temporaryName(pattern.begin(), pattern.end());
    temporaryName.push_back('\0');
    // mkstemp replaces the six X characters with a unique name and creates the file, so two diffs
    // running at once never share a file.
    int fd = mkstemp(temporaryName.data());
    // Copied after mkstemp, so it holds the name mkstemp filled in.
    const std::string temporaryFile = temporaryName.data();
    FILE *file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    bool written = false;
    if (file != nullptr) {
        const char *previous = versions[versions.size() - 2].data();
        size_t length = strlen(previous);
        written = fwrite(previous, 1, length, file) == length;
        // fclose is checked as well, because buffered bytes may be written only when the file is
        // closed.
        written = (fclose(file) == 0) && written;
    } else if (fd >= 0) {
        close(fd);
    }
    if (!written) {
        LOG_WARNING("Could not open temporary file for writing. temporaryFile:'%s', file:'%s'", temporaryFile.c_str(),
                    path.c_str());
        if (fd >= 0) {
            // Removed only when mkstemp created it; a failed mkstemp leaves nothing behind.
            unlink(temporaryFile.c_str());
        }
        return false;
    }

    // A relative name that starts with "-" would read as an option of the command.
    std::string newFile = path;
    if (!newFile.empty() && newFile[0] == '-') {
        newFile = "./" + newFile;
    }
    // The placeholders in the diff command setting are replaced by the temporary copy and the file
    // on disk.
    const Process::Substitutions substitutions = {{"<oldFile>", temporaryFile}, {"<newFile>", newFile}};
    std::string command = settings.diffCommand;
    Process::Arguments arguments;
    // command is only the text for the log messages below; when the setting cannot be split, it is
    // logged as written.
    if (Process::splitArguments(settings.diffCommand, arguments)) {
        command = Process::toCommandLine(Process::substitute(arguments, substitutions));
    }

    Process::Result result = Process::run(settings.diffCommand, substitutions);
    // Removed as soon as the command returns, whether it started or not.
    unlink(temporaryFile.c_str());
    if (!result.started) {
        LOG_WARNING("Could not run diff. command:'%s', file:'%s'", command.c_str(), path.c_str());
        return false;
    }
    // diff exits with 0 for equal and 1 for different inputs; anything else is trouble.
    if (result.exitStatus != 0 && result.exitStatus != 1) {
        LOG_WARNING("Diff command failed. command:'%s', file:'%s', exitStatus:%d", command.c_str(), path.c_str(),
                    result.exitStatus);
        return false;
    }
    LOG_INFO("File diff. file:'%s', diff results:\n%s", path.c_str(), result.output.c_str());
    return true;
}

std::vector<File> File::getDirectoryFiles() const {
    std::vector<File> files;
    // A compiled-in file, or anything that is not a directory, gives an empty list.
    if (!isDirectory()) {
        return files;
    }
    DIR *directory = opendir(path.c_str());
    if (directory == nullptr) {
        return files;
    }
    while (struct dirent *entry = readdir(directory)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // exists() drops entries that stat can no longer find, such as one removed since the
        // listing or a broken symbolic link, unless a compiled-in file has that name.
        File file(path + "/" + entry->d_name);
        if (file.exists()) {
            files.push_back(file);
        }
    }
    closedir(directory);
    // Files come in the order readdir returns them; nothing sorts them.
    return files;
}
