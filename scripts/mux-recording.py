#!/usr/bin/env python3
# Puts a screen recording and the engine's recorded sound together (used by record.sh).
#
#   mux-recording.py --screen S.mkv --audio A.raw --timeline T.txt --fps N --output V.mp4
#
# The engine's timeline (src/main/audio/RecordingTimeline.h) says which demo time each
# frame shows, and every frame carries its number in the window's corner; the sound file
# holds the mixed output from the moment its device opened. Wall-clock time is the wrong
# common ground for the two: the disk audio driver writes at its own pace, which drifts
# and stalls with the machine's load, the demo clock follows the music, and a loaded
# machine delays both the grabber and the display server by tens of milliseconds. So
# the video is laid out in demo time: each screen image is placed at the demo time of the
# frame whose number it shows, each output frame is the image nearest to its own time,
# and the song's samples are placed at the song positions they hold, found through the
# song's first sounding samples, which the engine wrote into the timeline. Images taken
# before the demo's first frame (the loading bar) stay in front at their own pace; an
# image whose number cannot be read is placed by its wall-clock time. The video lasts
# until the demo's last frame and the song's last sample, whichever is later: where the
# grabber took no image (it stalls on a loaded machine), the image before stays, and the
# sound goes on under it.
import argparse
import bisect
import math
import struct
import subprocess
import sys

# The sample rates the AAC encoder takes. Another rate is resampled explicitly, before the
# song is placed: left to itself, ffmpeg resamples after the filters, and a long delay
# at 192 kHz then came out as a silent 96 kHz track.
AAC_RATES = (96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000)


def aac_rate(rate):
    """The rate the recording's sound is encoded at: its own when AAC takes it, else the
    nearest AAC rate above it, or 96 kHz for anything higher."""
    if rate in AAC_RATES:
        return rate
    above = [candidate for candidate in AAC_RATES if candidate > rate]
    return min(above) if above else AAC_RATES[0]


SAMPLE_STRUCT = {"s16le": "<h", "s16be": ">h", "u8": "<B", "s8": "<b", "u16le": "<H", "u16be": ">H",
                 "s32le": "<i", "s32be": ">i", "f32le": "<f", "f32be": ">f"}


class Timeline:
    def __init__(self, path):
        self.stamp = None
        self.output = None
        self.song = None
        self.song_frames = None
        # Wall-clock seconds since which the demo's last frame is on the screen, and after
        # which it may be gone.
        self.end = None
        self.release = None
        # (frame number, wall-clock seconds the frame reached the screen, demo seconds)
        self.frames = []
        try:
            with open(path) as timeline:
                for line in timeline:
                    self.read(line.split())
        except FileNotFoundError:
            pass
        self.frames.sort(key=lambda frame: frame[1])

    def read(self, words):
        if not words:
            return
        if words[0] == "frame" and len(words) == 5:
            # The frame reached the screen during its swap: halfway is the best guess.
            self.frames.append((int(words[1]), (int(words[2]) + int(words[3])) / 2e6, int(words[4]) / 1000.0))
        elif words[0] == "stamp" and len(words) == 3:
            self.stamp = (int(words[1]), int(words[2]))
        elif words[0] == "output" and len(words) == 4:
            self.output = (int(words[1]), int(words[2]), words[3])
        elif words[0] == "song" and len(words) >= 4:
            self.song = (float(words[1]), int(words[2]), [int(w) for w in words[4:]], int(words[3]))
        elif words[0] == "songlength" and len(words) == 2:
            self.song_frames = int(words[1])
        elif words[0] == "end" and len(words) == 2:
            self.end = int(words[1]) / 1e6
        elif words[0] == "release" and len(words) == 2:
            self.release = int(words[1]) / 1e6


def probe(screen, entries):
    return subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", entries,
                           "-of", "csv=p=0", screen], check=True, capture_output=True, text=True).stdout


def screen_times(screen):
    # Packets in presentation order; every packet is one image.
    return sorted(float(t) for t in probe(screen, "packet=pts_time").split() if t and t != "N/A")


def read_stamps(screen, stamp, count):
    """The frame number each image shows in its corner, or None where it cannot be read."""
    bits, square = stamp
    width, height = bits * square, 2 * square
    out = subprocess.run(["ffmpeg", "-loglevel", "error", "-nostdin", "-i", screen, "-map", "0:v:0",
                          "-fps_mode", "passthrough", "-vf", "setpts=N/TB,crop=%d:%d:0:ih-%d,format=gray" %
                          (width, height, height), "-f", "rawvideo", "pipe:1"],
                         check=True, capture_output=True).stdout
    numbers = []
    for image in range(min(count, len(out) // (width * height))):
        pixels = out[image * width * height:(image + 1) * width * height]
        number = 0
        for bit in range(bits):
            x = bit * square + square // 2
            upper = pixels[(square // 2) * width + x]
            lower = pixels[(square + square // 2) * width + x]
            if upper > 160 and lower < 96:
                number |= 1 << bit
            elif not (upper < 96 and lower > 160):
                number = None
                break
        numbers.append(number)
    return numbers + [None] * (count - len(numbers))


def demo_times(grabs, numbers, timeline):
    """The demo time each screen image shows: the one of the frame whose number it
    carries, or else of the newest frame on the screen when it was taken. Images from
    before the first frame keep their distance to it."""
    frames = timeline.frames
    walls = [wall for _, wall, _ in frames]
    by_number = {}
    if timeline.stamp:
        modulus = 1 << timeline.stamp[0]
        for index, (number, _, _) in enumerate(frames):
            by_number.setdefault(number % modulus, []).append(index)
    times, latest = [], None
    for grab, number in zip(grabs, numbers):
        candidates = by_number.get(number, []) if number is not None else []
        if candidates:
            # Numbers come round again after a while: the one shown then is meant.
            index = min(candidates, key=lambda i: abs(walls[i] - grab))
            time = frames[index][2]
        else:
            index = bisect.bisect_right(walls, grab) - 1
            time = frames[0][2] + (grab - walls[0]) if index < 0 else frames[index][2]
        # A clock that follows the sound may step back by a little at a buffer's start.
        latest = time if latest is None else max(latest, time)
        times.append(latest)
    return times


def frame_count(first, last_picture, sound_end, fps):
    """Output frames from demo time `first` on: up to one that can show the picture of
    demo time `last_picture` (an image may be shown up to half a frame early), and past
    `sound_end`, when given, by a frame, so that the sound's end is not cut either."""
    count = math.ceil((last_picture - first) * fps - 0.5 - 1e-6) + 1
    if sound_end is not None:
        count = max(count, math.ceil((sound_end - first) * fps - 1e-6) + 1)
    return max(count, 1)


def choose_images(times, fps, count):
    """For each of `count` output frames, the index of the image nearest to its demo time,
    but never one whose time is more than half a frame ahead: where no image was taken (a
    frame that stayed on the screen too briefly, a stall of the grabber) the previous
    image stays, as it stayed on the screen, rather than showing the picture early."""
    chosen, image = [], 0
    for slot in range(count):
        moment = times[0] + slot / fps
        while (image + 1 < len(times) and times[image + 1] <= moment + 0.5 / fps and
               abs(times[image + 1] - moment) <= abs(times[image] - moment)):
            image += 1
        chosen.append(image)
    return chosen


def song_start_in_recording(audio, output, song):
    """(frame of the recorded sound, song position in seconds) of one moment, or None."""
    rate, channels, sample_format = output
    _, first, samples, count = song
    packer = SAMPLE_STRUCT.get(sample_format)
    if packer is None or count == 0:
        return None
    frame_bytes = struct.calcsize(packer) * channels
    if sample_format.startswith("s16") and len(samples) == count * channels:
        pattern = struct.pack(packer[0] + "%dh" % len(samples), *samples)
        position = audio.find(pattern)
        while position >= 0 and position % frame_bytes:
            position = audio.find(pattern, position + 1)
        if position >= 0:
            return position // frame_bytes, first / rate
    # Mixed with other sounds or at another volume: the first sound of the recording.
    silence = bytes(frame_bytes)
    for offset in range(0, len(audio) - frame_bytes + 1, frame_bytes):
        if audio[offset:offset + frame_bytes] != silence:
            print("mux-recording: the song's first samples were not found as written; placed by the first sound",
                  file=sys.stderr)
            return offset // frame_bytes, first / rate
    return None


def cover_stamp(image, width, height, stamp):
    """Paints the corner that held the frame number with the row just above it."""
    if not stamp:
        return image
    bits, square = stamp
    image = bytearray(image)
    for plane_offset, plane_width, plane_height, scale in ((0, width, height, 1),
                                                           (width * height, width // 2, height // 2, 2),
                                                           (width * height * 5 // 4, width // 2, height // 2, 2)):
        columns = min(plane_width, (bits * square + scale - 1) // scale)
        rows = (2 * square + scale - 1) // scale
        if plane_height <= rows:
            continue
        source = plane_offset + (plane_height - rows - 1) * plane_width
        for row in range(plane_height - rows, plane_height):
            target = plane_offset + row * plane_width
            image[target:target + columns] = image[source:source + columns]
    return bytes(image)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--screen", required=True)
    parser.add_argument("--audio", required=True)
    parser.add_argument("--timeline", required=True)
    parser.add_argument("--fps", type=float, default=30.0)
    parser.add_argument("--output", required=True)
    args = parser.parse_args()

    timeline = Timeline(args.timeline)
    frames = timeline.frames
    # Once the demo's window has closed the screen shows nothing of it any more. The
    # engine keeps its last frame there until the recorder releases it; without that
    # word the last frame is as good as gone once it is swapped.
    if timeline.release is not None:
        last_shown = timeline.release
    else:
        last_shown = frames[-1][1] if frames else None
    grabs = [grab for grab in screen_times(args.screen) if last_shown is None or grab <= last_shown]
    if not frames or not grabs:
        # Nothing to lay out: the demo never drew a frame. Keep what the screen showed.
        subprocess.run(["ffmpeg", "-loglevel", "error", "-nostdin", "-y", "-i", args.screen, "-c:v", "copy",
                        args.output], check=True)
        print("No frame of the demo was recorded")
        return
    numbers = read_stamps(args.screen, timeline.stamp, len(grabs)) if timeline.stamp else [None] * len(grabs)
    times = demo_times(grabs, numbers, timeline)
    width, height = (int(value) for value in probe(args.screen, "stream=width,height").strip().split(",")[:2])

    command = ["ffmpeg", "-loglevel", "error", "-nostdin", "-y",
               "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "%dx%d" % (width, height), "-framerate", str(args.fps),
               "-i", "pipe:0"]
    try:
        with open(args.audio, "rb") as audio_file:
            audio = audio_file.read()
    except FileNotFoundError:
        audio = b""
    output, song = timeline.output, timeline.song
    start = song_start_in_recording(audio, output, song) if audio and output and song else None
    sound_end = None
    if start is not None:
        rate, channels, sample_format = output
        frame, position = start
        # The demo time of the song's last sample, as far as the recorded sound holds it.
        recorded_frames = len(audio) // (struct.calcsize(SAMPLE_STRUCT[sample_format]) * channels)
        sound_end = position + (recorded_frames - frame) / rate
        if timeline.song_frames is not None:
            sound_end = min(sound_end, timeline.song_frames / rate)
        # The demo time of the recording's first sample, seen from the video's start, in
        # samples at the rate the sound is encoded at.
        encoded_rate = aac_rate(rate)
        delay = round(((position - times[0]) - frame / rate) * encoded_rate)
        placement = "adelay=%dS:all=1" % delay if delay >= 0 else "atrim=start_sample=%d" % -delay
        resampling = "aresample=%d," % encoded_rate if encoded_rate != rate else ""
        command += ["-f", sample_format, "-ar", str(rate), "-ac", str(channels), "-i", args.audio,
                    "-map", "0:v", "-map", "1:a", "-af", resampling + placement + ",apad", "-ar", str(encoded_rate),
                    "-c:a", "aac", "-b:a", "160k"]
        print("Sound: %d Hz, %d channel(s), the song from %.3f s to %.3f s into the video" %
              (rate, channels, song[0] - times[0], sound_end - times[0]))
    else:
        command += ["-map", "0:v"]
        print("No sound was recorded")
    last_frame = frames[-1]
    chosen = choose_images(times, args.fps, frame_count(times[0], max(times[-1], last_frame[2]), sound_end,
                                                        args.fps))
    duration = len(chosen) / args.fps
    shown = numbers[chosen[-1]]
    modulus = 1 << timeline.stamp[0] if timeline.stamp else None
    print("Picture: %.3f s; the last image shows %s at %.3f s, the demo's last frame is frame %d at %.3f s" %
          (duration, "frame %d" % shown if shown is not None else "an unnumbered image", times[chosen[-1]],
           last_frame[0] % modulus if modulus else last_frame[0], last_frame[2]))
    command += ["-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-t", "%.6f" % duration,
                "-movflags", "+faststart", args.output]

    image_bytes = width * height * 3 // 2
    decoder = subprocess.Popen(["ffmpeg", "-loglevel", "error", "-nostdin", "-i", args.screen, "-map", "0:v:0",
                                "-fps_mode", "passthrough", "-vf", "setpts=N/TB", "-f", "rawvideo", "-pix_fmt",
                                "yuv420p", "pipe:1"], stdout=subprocess.PIPE)
    encoder = subprocess.Popen(command, stdin=subprocess.PIPE)
    image, current = -1, None
    try:
        for wanted in chosen:
            while image < wanted:
                data = decoder.stdout.read(image_bytes)
                if len(data) < image_bytes:
                    break
                image, current = image + 1, cover_stamp(data, width, height, timeline.stamp)
            if current is None:
                break
            encoder.stdin.write(current)
        # The decoder ends by itself once its output is read.
        while decoder.stdout.read(1 << 20):
            pass
    finally:
        encoder.stdin.close()
        decoder.stdout.close()
        decoder.wait()
    if encoder.wait() != 0:
        sys.exit("mux-recording: ffmpeg could not write %s" % args.output)


if __name__ == "__main__":
    main()
