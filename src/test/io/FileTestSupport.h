// Scratch directories and log capture for the file tests: each fixture works in its own
// fresh directory (which also becomes the working directory) and restores the project
// path, the working directory and the settings it changed.
#pragma once

#include "Logger.h"
#include "Settings.h"
#include "io/File.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class ScratchDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/engine_file_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        previousWorkingDirectory = cwd;
        ASSERT_EQ(chdir(root.c_str()), 0);
        savedGui = GuiSettings::getInstance();
        savedLogger = LoggerSettings::getInstance();
        LoggerSettings::getInstance().showMessageBox = false;
        LoggerSettings::getInstance().logLevel = LOG_LEVEL_TRACE;
    }

    void TearDown() override {
        GuiSettings::getInstance() = savedGui;
        LoggerSettings::getInstance() = savedLogger;
        setProjectPathQuietly("");
        if (!previousWorkingDirectory.empty()) {
            EXPECT_EQ(chdir(previousWorkingDirectory.c_str()), 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    // Writes a file relative to the scratch directory (which is the working directory).
    static void writeFile(const std::string &path, const std::string &content) {
        std::filesystem::path target(path);
        if (target.has_parent_path()) {
            std::filesystem::create_directories(target.parent_path());
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    // Sets the project path without its log entry; "" leaves it empty.
    static void setProjectPathQuietly(const std::string &path) {
        ::testing::internal::CaptureStdout();
        setProjectPath(path.empty() ? "/nonexistent-engine-test-path" : path);
        ::testing::internal::GetCapturedStdout();
    }

    std::string root;
    std::string previousWorkingDirectory;
    GuiSettings savedGui;
    LoggerSettings savedLogger;
};

// Runs fn with standard output captured and returns what the logger printed.
template <typename Fn> std::string captureLog(Fn fn) {
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

// Inside a death test: sends the logger's standard output to standard error, where the
// death test looks for the expected message.
inline void logToStandardError() {
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}
