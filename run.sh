#!/usr/bin/env bash
# Installs what is needed, builds in Release and plays the example project (examples/).
# Extra arguments go to the engine and win over the ones given here.
# With a display the engine simply plays. Without one it plays on a private Xvfb screen
# of WIDTH x HEIGHT (default 1280x720) while ffmpeg records that screen, and the path of
# the video (VIDEO, default build/example-<time>.mp4) is printed at the end. The sound
# goes through SDL's disk audio driver, which writes the mixed output to a file at the
# pace of a real device; it is muxed into the video afterwards, shifted by the time
# between the start of the recording and the opening of the audio device.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh

# The log stays on this console; the first occurrence of an option counts, so the
# caller's arguments come first.
# The example's clock follows its music.
engine=(./build/engine "$@" --project-path=examples --log-file= --audio-timer-source=true)

if [ -n "${DISPLAY:-}" ]; then
  exec "${engine[@]}"
fi

width=${WIDTH:-1280}
height=${HEIGHT:-720}
video=${VIDEO:-$PWD/build/example-$(date +%Y%m%d-%H%M%S).mp4}
xvfb_pid=""
ffmpeg_pid=""
work_dir=$(mktemp -d)
cleanup() {
  if [ -n "$ffmpeg_pid" ]; then kill "$ffmpeg_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work_dir"
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to descriptor 3.
Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$work_dir/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work_dir/display" ] && break
  sleep 0.1
done
if [ ! -s "$work_dir/display" ]; then
  echo "run.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work_dir/display")"

# A message box on a screen nobody sees would wait forever: failures go to the log only.
echo '{"logger": {"showMessageBox": false}}' >"$work_dir/settings.json"

# A window of the screen's size opens at its origin (there is no window manager), so
# the whole screen is the engine's window.
# No sound card here: the mixed output goes to a file (PCM in the song's format).
audio_file="$work_dir/audio.raw"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio_file"
unset SDL_DISKAUDIODELAY

silent_video="$work_dir/video.mp4"
ffmpeg -loglevel error -nostdin -y -f x11grab -use_wallclock_as_timestamps 1 -draw_mouse 0 -framerate 30 -video_size "${width}x${height}" -i "$DISPLAY" \
  -c:v libx264 -preset veryfast -pix_fmt yuv420p -copyts "$silent_video" &
ffmpeg_pid=$!
# The device opens when the music starts playing.
(
  while [ ! -e "$audio_file" ]; do sleep 0.01; done
  date +%s.%N >"$work_dir/audio_start"
) &
watcher_pid=$!

status=0
"${engine[@]}" --settings-file="$work_dir/settings.json" --resolution="${width}x${height}" --fullscreen=false \
  --vertical-sync=false --show-menu=false ||
  status=$?

# ffmpeg ends the file properly on an interrupt.
kill -INT "$ffmpeg_pid" 2>/dev/null || true
wait "$ffmpeg_pid" || true
ffmpeg_pid=""
kill "$watcher_pid" 2>/dev/null || true

song="examples/music.ogg"
if [ -s "$audio_file" ] && [ -s "$work_dir/audio_start" ] && [ -f "$song" ]; then
  # The recording keeps the wall-clock time of its frames: its start is the first frame's.
  video_start=$(ffprobe -v error -show_entries format=start_time -of csv=p=0 "$silent_video")
  offset=$(python3 -c "print(max(0.0, $(cat "$work_dir/audio_start") - $video_start))")
  ffmpeg -loglevel error -nostdin -y -i "$silent_video" -itsoffset "$offset" \
    -f s16le -ar "$(soxi -r "$song")" -ac "$(soxi -c "$song")" -i "$audio_file" \
    -map 0:v -map 1:a -c:v copy -c:a aac -b:a 160k -shortest "$video"
  echo "Sound: SDL disk audio output, starting ${offset}s into the video"
else
  mv "$silent_video" "$video"
  echo "No sound was recorded"
fi
echo "Video of the run: $video"
exit "$status"
