// posix_spawnp-based command runner with shell-like argument splitting; pipes are
// close-on-exec so that no other child inherits them.
#include "io/Process.h"

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The parent's environment, handed to posix_spawnp so the child sees it unchanged.
extern char **environ;

bool Process::splitArguments(const std::string &commandLine, Arguments &arguments) {
    arguments.clear();
    std::string word;
    // inWord marks a started word, so quotes with nothing inside still yield an argument: a '' "b
    // c" gives a, an empty string and b c.
    bool inWord = false;
    size_t i = 0;
    const size_t length = commandLine.size();
    while (i < length) {
        char c = commandLine[i];
        // Blanks end a word only once one has begun, so a run of blanks yields nothing.
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                arguments.push_back(word);
                word.clear();
                inWord = false;
            }
            i++;
        } else if (c == '\'') {
            // Inside single quotes, everything up to the next quote is copied with no escapes.
            size_t end = commandLine.find('\'', i + 1);
            if (end == std::string::npos) {
                return false;
            }
            word.append(commandLine, i + 1, end - i - 1);
            inWord = true;
            i = end + 1;
        } else if (c == '"') {
            inWord = true;
            i++;
            bool closed = false;
            while (i < length) {
                char d = commandLine[i];
                if (d == '"') {
                    closed = true;
                    i++;
                    break;
                }
                // Any other backslash inside double quotes is kept: "a\nb" yields a, backslash, n,
                // b.
                if (d == '\\' && i + 1 < length &&
                    (commandLine[i + 1] == '\\' || commandLine[i + 1] == '"' || commandLine[i + 1] == '$' ||
                     commandLine[i + 1] == '`')) {
                    word.push_back(commandLine[i + 1]);
                    i += 2;
                } else {
                    word.push_back(d);
                    i++;
                }
            }
            if (!closed) {
                return false;
            }
        } else if (c == '\\') {
            // A backslash as the last character has nothing to escape and fails the split.
            if (i + 1 >= length) {
                return false;
            }
            word.push_back(commandLine[i + 1]);
            inWord = true;
            i += 2;
        } else {
            word.push_back(c);
            inWord = true;
            i++;
        }
    }
    if (inWord) {
        arguments.push_back(word);
    }
    return true;
}

Process::Arguments Process::substitute(const Arguments &arguments, const Substitutions &substitutions) {
    Arguments result = arguments;
    // Placeholder text is searched only in what the template itself contributed, so a
    // value that happens to contain a later placeholder stays as it is.
    std::vector<std::vector<bool>> fromTemplate;
    for (const std::string &argument : result) {
        fromTemplate.emplace_back(argument.size(), true);
    }
    for (const auto &substitution : substitutions) {
        const std::string &placeholder = substitution.first;
        if (placeholder.empty()) {
            continue;
        }
        bool replaced = false;
        for (size_t a = 0; a < result.size() && !replaced; a++) {
            size_t position = result[a].find(placeholder);
            while (position != std::string::npos) {
                bool templateText = true;
                // A match counts only if every character of it is template text. With {in}
                // replaced by x{out} and then {out} by y on {in}-{out}, the first step gives
                // x{out}-{out}. The {out} at position 1 is value text and is skipped; the one at 7
                // becomes y, giving x{out}-y.
                for (size_t k = position; k < position + placeholder.size(); k++) {
                    templateText = templateText && fromTemplate[a][k];
                }
                if (templateText) {
                    result[a].replace(position, placeholder.size(), substitution.second);
                    std::vector<bool> &mask = fromTemplate[a];
                    // The mask follows the replacement, so it stays as long as the argument and
                    // marks the inserted value false.
                    mask.erase(mask.begin() + static_cast<long>(position),
                               mask.begin() + static_cast<long>(position + placeholder.size()));
                    mask.insert(mask.begin() + static_cast<long>(position), substitution.second.size(), false);
                    // Stops after the first replacement across all arguments, not just within this
                    // one.
                    replaced = true;
                    break;
                }
                position = result[a].find(placeholder, position + 1);
            }
        }
    }
    return result;
}

std::string Process::toCommandLine(const Arguments &arguments) {
    static const std::string plain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_./=:,+@%";
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty()) {
            line += ' ';
        }
        // An empty argument falls through to quoting and is written as ''.
        if (!argument.empty() && argument.find_first_not_of(plain) == std::string::npos) {
            line += argument;
            continue;
        }
        line += '\'';
        for (char c : argument) {
            if (c == '\'') {
                // A quote closes the quoting, adds an escaped quote and reopens it: it's becomes
                // 'it'\''s'.
                line += "'\\''";
            } else {
                line += c;
            }
        }
        line += '\'';
    }
    return line;
}

Process::Result Process::run(const std::string &commandTemplate, const Substitutions &substitutions) {
    Result result;
    Arguments arguments;
    // A template of blanks only splits into no arguments and, like a failed split, returns a
    // result with started false.
    if (!splitArguments(commandTemplate, arguments) || arguments.empty()) {
        return result;
    }
    Process process;
    if (!process.start(substitute(arguments, substitutions), true, false)) {
        return result;
    }
    result.started = true;
    // Output is read to its end before waiting, because a child that fills the pipe would block
    // while the parent waited on it.
    result.output = process.readOutput();
    result.exitStatus = process.wait();
    return result;
}

Process::~Process() {
    if (pid > 0) {
        // Reaps a child that is still running; this blocks until the child exits.
        wait();
    }
}

namespace {

void closeFd(int &fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

}  // namespace

bool Process::start(const Arguments &arguments, bool captureOutput, bool pipeInput) {
    if (pid > 0 || arguments.empty()) {
        return false;
    }
    int outputPipe[2] = {-1, -1};
    int inputPipe[2] = {-1, -1};
    // Close-on-exec keeps the pipes out of every spawned program. dup2 onto a standard descriptor
    // gives the child a copy without that flag.
    if (captureOutput && pipe2(outputPipe, O_CLOEXEC) != 0) {
        return false;
    }
    if (pipeInput && pipe2(inputPipe, O_CLOEXEC) != 0) {
        closeFd(outputPipe[0]);
        closeFd(outputPipe[1]);
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeInput) {
        posix_spawn_file_actions_adddup2(&actions, inputPipe[0], STDIN_FILENO);
    } else {
        // Without an input pipe, the child reads /dev/null rather than the parent's standard
        // input.
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (captureOutput) {
        posix_spawn_file_actions_adddup2(&actions, outputPipe[1], STDOUT_FILENO);
    }

    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        // argv points into the strings of arguments, which the caller keeps alive through the
        // spawn.
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);

    pid_t child = 0;
    int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends; while it held the write end, readOutput would never see
    // end of file.
    closeFd(outputPipe[1]);
    closeFd(inputPipe[0]);
    if (error != 0) {
        closeFd(outputPipe[0]);
        closeFd(inputPipe[1]);
        return false;
    }
    pid = child;
    outputFd = outputPipe[0];
    inputFd = inputPipe[1];
    return true;
}

bool Process::writeInput(const void *data, size_t size) {
    // For zero bytes, the result only tells whether input is still open.
    return writeInputBytes(data, size) == size && inputFd >= 0;
}

size_t Process::writeInputBytes(const void *data, size_t size) {
    const char *bytes = static_cast<const char *>(data);
    size_t total = 0;
    while (inputFd >= 0 && total < size) {
        ssize_t written = write(inputFd, bytes + total, size - total);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Any error other than an interruption, such as the child closing its end, ends the
            // loop with a short count.
            break;
        }
        total += static_cast<size_t>(written);
    }
    return total;
}

void Process::closeInput() {
    closeFd(inputFd);
}

std::string Process::readOutput() {
    std::string output;
    char buffer[512];
    while (outputFd >= 0) {
        ssize_t count = read(outputFd, buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // Zero means the child closed its output; an error other than EINTR also ends reading.
        if (count <= 0) {
            break;
        }
        output.append(buffer, static_cast<size_t>(count));
    }
    return output;
}

int Process::wait() {
    // Closing input first lets a child that reads standard input see its end and exit; any unread
    // output is discarded.
    closeFd(inputFd);
    closeFd(outputFd);
    if (pid <= 0) {
        return NOT_STARTED;
    }
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    // Cleared so that a second wait returns NOT_STARTED and the destructor does not wait again.
    pid = 0;
    if (waited < 0) {
        return NOT_STARTED;
    }
    if (WIFSIGNALED(status)) {
        // A child killed by signal 9 gives 137.
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
