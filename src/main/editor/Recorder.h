// Video export: renders a stretch of the demo frame by frame at a fixed rate in demo
// time and writes each frame either to a raw RGB24 file or into an encoder command's
// standard input. The player's state (clock, mute, log pause level) is restored after.
#pragma once

#include "io/Process.h"

#include <cstdint>
#include <string>

class Fbo;

class Recorder {
public:
    // The encoder command the export dialog starts with.
    static const char *const DEFAULT_COMMAND;

    Recorder();

    void setEncodeOutput(bool encode) { encodeOutput = encode; }
    void setCommand(const std::string &text) { command = text; }
    void setFps(double framesPerSecond) { fps = framesPerSecond; }
    void setStartTime(double seconds) { startTime = seconds; }
    void setEndTime(double seconds) { endTime = seconds; }
    const std::string &getCommand() const { return command; }
    bool isRecording() const { return recording; }
    double getProgress() const { return progress; }
    double getCaptureFps() const { return captureFps; }
    double getRawOutputSize() const { return rawOutputSize; }
    // The capture ends before its next frame.
    void stop() { stopRequested = true; }

    // Renders and writes every frame of the time range; returns when the export ends.
    bool capture(Fbo &framebuffer);

    // The encoder's arguments: the command split like a shell splits words, each
    // placeholder replaced by its value inside its argument (every occurrence). An audio
    // input without a seek of its own gets one to the export's start time. False when
    // the command does not split.
    static bool buildEncoderArguments(const std::string &command, const Process::Substitutions &values,
                                      Process::Arguments &arguments);

private:
    class Output;
    class SavedState;

    bool writeFrames(Fbo &framebuffer, Output &output, uint32_t &frames, double &capturingSeconds);

    bool recording = false;
    bool stopRequested = false;
    bool encodeOutput = false;
    std::string command;
    double fps = 60.0;
    double captureFps = 0.0;
    double progress = 0.0;
    double rawOutputSize = 0.0;
    double startTime = 0.0;
    double endTime;
};
