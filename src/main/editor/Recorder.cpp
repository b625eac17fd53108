// Video export. The encoder is started without a shell: its command is split into
// arguments and file names are substituted as whole arguments, so a song path with
// spaces or quotes reaches it intact. A frame the output does not take in full ends
// the capture; the encoder's exit status decides whether the video was made.
#include "editor/Recorder.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "audio/Audio.h"
#include "audio/AudioFileOgg.h"
#include "audio/Spectrum.h"
#include "editor/FrameWriter.h"
#include "graphics/Fbo.h"
#include "io/MemoryManager.h"
#include "time/SystemTime.h"
#include "ui/Input.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

const char *const Recorder::DEFAULT_COMMAND =
    "ffmpeg -y -f rawvideo -pixel_format rgb24 -video_size <width>x<height> -framerate <fps> -i - -i <audioFile> "
    "-c:a aac -b:a 512k -strict -2 -framerate <fps> -vcodec libx264 -crf 18 -shortest <outputFile>";

namespace {

const char *const AUDIO_FILE = "<audioFile>";
const char *const START_TIME = "<startTime>";

// Audio fed to the spectrum before the first frame, and the wait for each frame's rows:
// at most a second, in steps short enough that no frame waits much longer than the
// audio thread needs to reach its time (it plays while a frame renders, and only
// then: it is paused while a frame's spectrum is chosen).
constexpr uint64_t SPECTRUM_WARM_UP_MS = 1000;
constexpr uint64_t SPECTRUM_WAIT_LIMIT_MS = 1000;
constexpr uint64_t SPECTRUM_WAIT_STEP_MS = 2;

// The demo's song, whether it plays now or has played to its end.
AudioFile *demoSong() {
    const std::string &song = DemoSettings::getInstance().song;
    if (song.empty()) {
        return nullptr;
    }
    AudioFile *file = MemoryManager<AudioFile>::getInstance().getResource(song, false);
    return file && file->isFile() ? file : nullptr;
}

std::string format(const char *pattern, int width, int height) {
    char text[128];
    snprintf(text, sizeof(text), pattern, width, height);
    return text;
}

bool mentions(const Process::Arguments &arguments, const std::string &placeholder) {
    for (const std::string &argument : arguments) {
        if (argument.find(placeholder) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::string replaceAll(const std::string &argument, const Process::Substitutions &values) {
    std::string result;
    size_t position = 0;
    while (position < argument.size()) {
        bool replaced = false;
        for (const auto &value : values) {
            if (!value.first.empty() && argument.compare(position, value.first.size(), value.first) == 0) {
                result += value.second;
                position += value.first.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            result += argument[position++];
        }
    }
    return result;
}

}  // namespace

// Where the frames go: a raw file, or the encoder's standard input.
class Recorder::Output {
public:
    ~Output() { close(); }

    bool openFile(const std::string &name) {
        file = fopen(name.c_str(), "wb");
        return file != nullptr;
    }

    bool startEncoder(const Process::Arguments &arguments) {
        encoding = encoder.start(arguments, false, true);
        return encoding;
    }

    size_t write(const std::vector<uint8_t> &frame) {
        if (encoding) {
            return encoder.writeInputBytes(frame.data(), frame.size());
        }
        if (!file) {
            return 0;
        }
        size_t written = fwrite(frame.data(), 1, frame.size(), file);
        return fflush(file) == 0 ? written : 0;
    }

    // True when everything reached its place: the file closed cleanly, the encoder
    // ended with status 0.
    bool close() {
        bool ok = true;
        if (file) {
            ok = fclose(file) == 0;
            file = nullptr;
        }
        if (encoding) {
            encoder.closeInput();
            ok = encoder.wait() == 0;
            encoding = false;
        }
        return ok;
    }

private:
    FILE *file = nullptr;
    Process encoder;
    bool encoding = false;
};

// What the capture changes and gives back: the clock (time, pause, its audio), mute
// and the log level that pauses the demo.
class Recorder::SavedState {
public:
    explicit SavedState(Timer &timer)
        : timer(timer), audio(timer.getAudio()), paused(timer.isPaused()),
          mute(AudioSettings::getInstance().mute), pauseLogLevel(LoggerSettings::getInstance().pauseLogLevel) {
        AudioSettings::getInstance().mute = true;
        LoggerSettings &logger = LoggerSettings::getInstance();
        // Errors in a captured frame must not pause the clock the capture drives.
        logger.pauseLogLevel = logger.exitLogLevel;
        timer.synchronizeToAudio(nullptr);
        if (!paused) {
            timer.pause(true);
        }
        // Seeks count from the clock's last update: it must be the moment of the pause.
        timer.update();
        seconds = timer.getTimeInSeconds();
    }

    ~SavedState() {
        timer.synchronizeToAudio(audio);
        timer.setTime(seconds);
        LoggerSettings::getInstance().pauseLogLevel = pauseLogLevel;
        AudioSettings::getInstance().mute = mute;
        timer.pause(paused);
    }

    SavedState(const SavedState &) = delete;
    SavedState &operator=(const SavedState &) = delete;

private:
    Timer &timer;
    Audio *audio;
    bool paused;
    bool mute;
    int32_t pauseLogLevel;
    double seconds = 0.0;
};

Recorder::Recorder() : endTime(DemoSettings::getInstance().length) {}

bool Recorder::buildEncoderArguments(const std::string &command, const Process::Substitutions &values,
                                     Process::Arguments &arguments) {
    Process::Arguments words;
    if (!Process::splitArguments(command, words)) {
        return false;
    }
    // Without a seek the encoder would mux the song from its beginning under frames
    // that start later in the demo.
    if (!mentions(words, START_TIME)) {
        for (size_t i = 1; i < words.size(); i++) {
            if (words[i] == AUDIO_FILE && words[i - 1] == "-i") {
                words.insert(words.begin() + static_cast<std::ptrdiff_t>(i - 1), {"-ss", START_TIME});
                break;
            }
        }
    }
    arguments.clear();
    for (const std::string &word : words) {
        arguments.push_back(replaceAll(word, values));
    }
    return !arguments.empty();
}

bool Recorder::capture(Fbo &framebuffer) {
    stopRequested = false;
    if (recording) {
        LOG_WARNING("Can't capture, recording on-going");
        return false;
    }
    if (!(fps > 0.0)) {
        LOG_WARNING("Can't capture at %.3f frames per second", fps);
        return false;
    }
    LOG_INFO("Video capture requested!");
    recording = true;
    // A vanished encoder must give a failed write, not end the engine.
    signal(SIGPIPE, SIG_IGN);

    EnginePlayer &player = EnginePlayer::getInstance();
    const int width = static_cast<int>(framebuffer.getWidth());
    const int height = static_cast<int>(framebuffer.getHeight());
    Output output;
    std::string outputName;
    std::string commandLine;
    if (encodeOutput) {
        outputName = format("engine_output_%dx%d.mp4", width, height);
        AudioFile *song = demoSong();
        if (command.find(AUDIO_FILE) != std::string::npos && !song) {
            LOG_WARNING("No audio file found, but it's required by the capture");
            recording = false;
            return false;
        }
        char startText[32];
        snprintf(startText, sizeof(startText), "%.3f", startTime);
        const Process::Substitutions values = {
            {"<width>", std::to_string(width)},
            {"<height>", std::to_string(height)},
            {AUDIO_FILE, song ? song->getFilePath() : ""},
            {"<outputFile>", outputName},
            {"<fps>", std::to_string(static_cast<int64_t>(fps))},
            {START_TIME, startText},
        };
        Process::Arguments arguments;
        bool built = buildEncoderArguments(command, values, arguments);
        commandLine = built ? Process::toCommandLine(arguments) : command;
        if (!built || !output.startEncoder(arguments)) {
            LOG_WARNING("Could not encode with ffmpeg. command:'%s'", commandLine.c_str());
            recording = false;
            return false;
        }
    } else {
        outputName = format("engine_rawvideo_%dx%d.rgb24", width, height);
        if (!output.openFile(outputName)) {
            LOG_WARNING("Could not write video!");
            recording = false;
            return false;
        }
    }

    bool result = false;
    uint32_t frames = 0;
    double capturingSeconds = 0.0;
    {
        SavedState saved(player.getTimer());
        result = writeFrames(framebuffer, output, frames, capturingSeconds);
        if (!output.close()) {
            if (encodeOutput) {
                LOG_WARNING("Could not encode with ffmpeg. command:'%s'", commandLine.c_str());
            } else {
                LOG_WARNING("Could not write video!");
            }
            result = false;
        }
        recording = false;
        LOG_INFO("Captured video! file:'%s' frames:%u, fps:%.2f, startTime:%.2f, endTime:%.2f, rawOutputSize: %.2f "
                 "MB, capturingTime:%.2f seconds",
                 outputName.c_str(), frames, fps, startTime, endTime, rawOutputSize, capturingSeconds);
    }
    return result;
}

bool Recorder::writeFrames(Fbo &framebuffer, Output &output, uint32_t &frames, double &capturingSeconds) {
    EnginePlayer &player = EnginePlayer::getInstance();
    Timer &timer = player.getTimer();
    Input *input = player.getInput();
    Audio *audio = player.getAudio();
    const uint64_t wallClockStart = SystemTime::getTimeInMilliseconds();
    const int width = static_cast<int>(framebuffer.getWidth());
    const int height = static_cast<int>(framebuffer.getHeight());
    Output *sink = &output;
    FrameWriter writer(width, height, [sink](const std::vector<uint8_t> &frame) { return sink->write(frame); });
    const size_t frameSize = writer.getFrameSize();
    const double sizeBefore = rawOutputSize;
    // The frames the writer has written so far; false, with the warning, once one of
    // them did not reach its place in full.
    auto collectWritten = [&]() {
        frames = writer.getFramesWritten();
        rawOutputSize = sizeBefore + frames * (static_cast<double>(frameSize) / 1024.0 / 1024.0);
        FrameWriter::Failure failure;
        if (writer.getFailure(failure)) {
            LOG_WARNING("Could not successfully write frame! captureTime:%.3f, ret:%d, rawFrameSize:%d",
                        failure.captureTime, static_cast<int>(failure.written), static_cast<int>(frameSize));
            return false;
        }
        return true;
    };

    timer.setTime(startTime);
    const std::string &song = DemoSettings::getInstance().song;
    const bool spectrum = DemoSettings::getInstance().fft.enable && audio && demoSong();
    if (spectrum) {
        audio->stop();
        audio->play(song);
        // The song plays from the export's start: played from its own start, it would
        // reach a later start only after as many seconds, and the first frames would
        // find no spectrum of their time. Rows it made before the seek are not kept.
        audio->pause(true);
        fftDataClear();
        audio->setPosition(startTime);
        audio->pause(false);
        SystemTime::sleepInMilliseconds(SPECTRUM_WARM_UP_MS);
    }

    for (uint32_t k = 1; !(input && input->isUserExit()) && !stopRequested; k++) {
        if (spectrum) {
            const uint64_t waitStart = SystemTime::getMonotonicTimeInMilliseconds();
            while (timer.getTimeInSeconds() > fftDataMaxPosition() &&
                   SystemTime::getMonotonicTimeInMilliseconds() - waitStart < SPECTRUM_WAIT_LIMIT_MS) {
                SystemTime::sleepInMilliseconds(SPECTRUM_WAIT_STEP_MS);
            }
            audio->pause(true);
            fftDataPosition(startTime + (k - 1) / fps);
        }
        // The frame shows the spectrum of its own time; the music then plays on while
        // the frame renders, so that the next frame seldom waits for it.
        fftTextureUpdate();
        if (spectrum) {
            audio->pause(false);
        }
        player.forceRedraw();
        player.processCapturedFrame();

        // Written on the writer's thread while the next frame renders.
        framebuffer.readColorPixels(writer.nextBuffer());
        writer.submit(timer.getTimeInSeconds());
        if (!collectWritten()) {
            return false;
        }

        const double next = startTime + k / fps;
        timer.setTime(next);
        if (next >= endTime) {
            break;
        }
        progress = (next - startTime) / (endTime - startTime);
        capturingSeconds = (SystemTime::getTimeInMilliseconds() - wallClockStart) / 1000.0;
        if (capturingSeconds > 0.0) {
            captureFps = k / capturingSeconds;
        }
    }
    writer.finish();
    return collectWritten();
}
