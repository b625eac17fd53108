// The command line: applies the options over the settings records after
// "settings.json" has been read, redirects standard output to the log file and
// sets the project path (setProjectPath). Help, version and errors end the program here.
#pragma once

#include <string>

// Returns only when every option has been applied; otherwise prints its message on
// standard output and ends the process (status 0 for --help and --version, else 1).
void parseCommandLine(int argc, char *argv[]);

// "true" or "false"; anything else ends the program with status 1 after a message,
// a missing value (nullptr) silently.
bool parseBooleanArgument(const char *value);

// The usage text printed by --help and after an unknown option.
std::string getCommandLineUsage();
