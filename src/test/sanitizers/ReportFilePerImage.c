// Linked into every program of a ThreadSanitizer build. The sanitizer writes a process's
// reports to "<log_path>.<process id>", a file it creates, or empties, when the process
// writes its first report. A process given the same id later (the ids wrap around
// during one run of the suite on a busy machine) would empty the file of an earlier
// one, and so would this process after an exec of itself, a new image with the same
// id: their reports would be lost without a word. So each program image names its
// reports after the moment it started, before the id the sanitizer adds: no two images
// that have one process id start at the same nanosecond.
#include <sanitizer/common_interface_defs.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { PATH_SIZE = 4096 };

// Copies the value of the last log_path in `options` into `path`, read as the sanitizer
// reads them (separated by spaces, commas, colons or line breaks; a value quoted or
// not); 0 when there is none.
static int lastLogPath(const char *options, char *path) {
    const char *const separators = " ,:\n\t\r";
    int found = 0;
    while (options && *options) {
        options += strspn(options, separators);
        const size_t nameLength = strcspn(options, "= ,:\n\t\r");
        if (options[nameLength] != '=') {
            return found;  // options the sanitizer itself refuses
        }
        const int isLogPath = nameLength == strlen("log_path") && strncmp(options, "log_path", nameLength) == 0;
        const char *value = options + nameLength + 1;
        size_t valueLength;
        if (*value == '\'' || *value == '"') {
            const char *end = strchr(value + 1, *value);
            if (!end) {
                return found;
            }
            valueLength = (size_t)(end - value - 1);
            options = end + 1;
            value++;
        } else {
            valueLength = strcspn(value, separators);
            options = value + valueLength;
        }
        if (isLogPath && valueLength < PATH_SIZE) {
            memcpy(path, value, valueLength);
            path[valueLength] = '\0';
            found = 1;
        }
    }
    return found;
}

__attribute__((constructor)) static void nameReportsAfterThisImage(void) {
    char path[PATH_SIZE];
    if (!lastLogPath(getenv("TSAN_OPTIONS"), path) || strcmp(path, "stdout") == 0 || strcmp(path, "stderr") == 0) {
        return;
    }
    struct timespec started;
    clock_gettime(CLOCK_MONOTONIC, &started);
    char named[PATH_SIZE + 32];
    snprintf(named, sizeof named, "%s.%lld%09ld", path, (long long)started.tv_sec, started.tv_nsec);
    __sanitizer_set_report_path(named);
}
