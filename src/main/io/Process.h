// External commands without a shell: a configured command template is split into
// arguments the way a POSIX shell splits plain words and quotes, named placeholders are
// replaced inside those arguments, and the program is started with posix_spawnp. A
// substituted text (a file name, say) therefore always stays within its argument: it can
// never add arguments, redirect output or start a second command.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class Process {
public:
    // Exit status given for a process that could not be started.
    static constexpr int NOT_STARTED = -1;

    using Arguments = std::vector<std::string>;
    using Substitutions = std::vector<std::pair<std::string, std::string>>;

    struct Result {
        bool started = false;
        // The exit code, 128 + signal number when a signal ended it, NOT_STARTED when
        // it never ran.
        int exitStatus = NOT_STARTED;
        std::string output;
    };

    // Splits a command line: blanks separate words; '...' keeps everything literally;
    // "..." keeps everything but lets a backslash escape \ " $ `; outside quotes a
    // backslash escapes the next character. False on an unterminated quote or escape.
    static bool splitArguments(const std::string &commandLine, Arguments &arguments);
    // Replaces the first occurrence of every placeholder, in the order given, searching
    // the arguments from the first. An inserted value is never searched again.
    static Arguments substitute(const Arguments &arguments, const Substitutions &substitutions);
    // The command line as a shell would need it, for log entries: arguments that hold
    // anything besides plain characters are single-quoted.
    static std::string toCommandLine(const Arguments &arguments);

    // Splits the template, substitutes, runs the program with its standard output
    // captured and waits for it. A template that cannot be split does not start.
    static Result run(const std::string &commandTemplate, const Substitutions &substitutions = {});

    Process() = default;
    ~Process();
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    // Starts a program. With captureOutput its standard output is readable through
    // readOutput; with pipeInput its standard input is fed through writeInput. Standard
    // input is /dev/null otherwise; standard error is inherited.
    bool start(const Arguments &arguments, bool captureOutput, bool pipeInput);
    // Writes all bytes to the program's standard input; false when it stopped reading.
    bool writeInput(const void *data, size_t size);
    // The same, giving how many bytes went in before the program stopped reading.
    size_t writeInputBytes(const void *data, size_t size);
    void closeInput();
    // Reads standard output until the program closes it.
    std::string readOutput();
    // Closes the pipes, waits for the program and returns its exit status.
    int wait();
    bool isRunning() const { return pid > 0; }

private:
    int pid = 0;
    int inputFd = -1;
    int outputFd = -1;
};
