#!/usr/bin/env bash
# Plays a demo on a private Xvfb screen and records it, picture and sound, into one video.
#   scripts/record.sh <engine program> [engine arguments...]
# WIDTH x HEIGHT (default 1280x720) is the screen and the window, FPS (default 30) the
# video's frame rate, VIDEO (default build/recording-<time>.mp4) the file written.
# ffmpeg records the screen; SDL's disk audio driver writes the mixed sound to a file at
# the pace of a real device; the engine writes the recording timeline
# (src/main/audio/RecordingTimeline.h): the demo time of each frame, whose number the
# frame carries in its corner, the sound's format and the song's first samples.
# scripts/mux-recording.py then puts every image at the demo time it shows and the
# song's samples at theirs, so picture and sound stay together however slowly the
# machine drew, grabbed or wrote the sound. The demo's last frame stays on the screen
# until the grabber has taken an image after it (ENGINE_RECORDING_RELEASE), so a grabber
# that stalls near the end loses nothing. The engine's exit status is kept: when it is
# not 0 no video is made and the script says so.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <engine program> [engine arguments...]" >&2
  exit 2
fi
engine=$1
shift
scripts_dir=$(cd "$(dirname "$0")" && pwd)

width=${WIDTH:-1280}
height=${HEIGHT:-720}
fps=${FPS:-30}
video=${VIDEO:-$PWD/build/recording-$(date +%Y%m%d-%H%M%S).mp4}
xvfb_pid=""
ffmpeg_pid=""
releaser_pid=""
work_dir=$(mktemp -d)
cleanup() {
  if [ -n "$releaser_pid" ]; then kill "$releaser_pid" 2>/dev/null || true; fi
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
  echo "record.sh: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work_dir/display")"

# A message box on a screen nobody sees would wait forever: failures go to the log only.
echo '{"logger": {"showMessageBox": false}}' >"$work_dir/settings.json"

# No sound card here: the mixed output goes to a file, in the format the timeline names.
# The engine draws into the recorded screen, whatever video driver the caller chose.
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work_dir/audio.raw"
unset SDL_DISKAUDIODELAY
export ENGINE_RECORDING_TIMELINE="$work_dir/timeline.txt"
export ENGINE_RECORDING_RELEASE="$work_dir/release"

# Nearly lossless and cheap while the demo runs: the video is encoded once more when
# its images are put in place. Each image is encoded before the next is taken, without
# a pipeline of frames (zerolatency) that would hold the grabber up when it fills, and
# keeps the wall-clock time it was taken at (copyts), to the microsecond. Its log
# (-debug_ts) names that time for each image it encodes ("encoder <- ... frame_pts:<pts>
# ... time_base:<base>").
screen="$work_dir/screen.mkv"
grabber_log="$work_dir/grabber.log"
ffmpeg -hide_banner -nostats -loglevel info -debug_ts -nostdin -y -progress "$work_dir/progress" -f x11grab \
  -draw_mouse 0 -framerate "$fps" -video_size "${width}x${height}" -i "$DISPLAY" -c:v libx264 -preset ultrafast \
  -tune zerolatency -crf 10 -pix_fmt yuv420p -fps_mode passthrough -enc_time_base -1 -copyts "$screen" \
  2>"$grabber_log" &
ffmpeg_pid=$!
# The demo starts once the recording runs: ffmpeg's own start-up would otherwise stall
# the grabber during the demo's first moments.
for _ in $(seq 200); do
  grep -q '^frame=[1-9]' "$work_dir/progress" 2>/dev/null && break
  kill -0 "$ffmpeg_pid" 2>/dev/null || break
  sleep 0.05
done

# The newest image given to the encoder: the wall-clock time it was taken at, in
# microseconds, or nothing yet.
newest_image() {
  tail -n 60 "$grabber_log" 2>/dev/null |
    awk '$1 == "encoder" && $2 == "<-" {
           pts = ""; base = ""
           for (i = 3; i <= NF; i++) {
             if ($i ~ /^frame_pts:[0-9]+$/) pts = substr($i, 11)
             if ($i ~ /^time_base:[0-9]+\/[0-9]+$/) base = substr($i, 11)
           }
           if (pts != "" && base != "") { split(base, b, "/"); t = sprintf("%.0f", pts * b[1] * 1000000 / b[2]) }
         }
         END { print t }'
}

# Once the demo has ended (the timeline's "end" line), its last frame is released as soon
# as the grabber has an image taken after that moment, or when the grabber is gone.
(
  end=""
  while [ -z "$end" ]; do
    sleep 0.02
    end=$(awk '$1 == "end" { print $2 }' "$ENGINE_RECORDING_TIMELINE" 2>/dev/null || true)
  done
  while kill -0 "$ffmpeg_pid" 2>/dev/null; do
    newest=$(newest_image || true)
    if [ -n "$newest" ] && [ "$newest" -gt "$end" ]; then
      break
    fi
    sleep 0.02
  done
  touch "$ENGINE_RECORDING_RELEASE"
) &
releaser_pid=$!

# A window of the screen's size opens at its origin (there is no window manager), so
# the whole screen is the engine's window. The caller's arguments come first: the first
# occurrence of an option counts.
status=0
"$engine" "$@" --settings-file="$work_dir/settings.json" --resolution="${width}x${height}" --fullscreen=false \
  --vertical-sync=false --show-menu=false ||
  status=$?
kill "$releaser_pid" 2>/dev/null || true
wait "$releaser_pid" 2>/dev/null || true
releaser_pid=""

# ffmpeg ends the file properly on an interrupt.
kill -INT "$ffmpeg_pid" 2>/dev/null || true
wait "$ffmpeg_pid" || true
ffmpeg_pid=""

# A demo that failed leaves no video worth watching: say so, with the engine's status.
if [ "$status" -ne 0 ]; then
  echo "The demo failed: the engine ended with status $status (its log above says why). No video was made." >&2
  exit "$status"
fi

if [ ! -s "$screen" ]; then
  echo "record.sh: the screen grabber recorded nothing:" >&2
  grep -v -E '^(demuxer|decoder|filter|encoder|muxer)' "$grabber_log" >&2 || true
  exit 1
fi

mkdir -p "$(dirname "$video")"
python3 "$scripts_dir/mux-recording.py" --screen "$screen" --audio "$work_dir/audio.raw" \
  --timeline "$work_dir/timeline.txt" --fps "$fps" --output "$video"
echo "Video of the run: $video"
exit "$status"
