#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the example need.
# Idempotent: packages already installed are skipped. Runs as root (or through sudo).
set -euo pipefail

PACKAGES=(
  # build
  cmake g++ pkg-config ccache
  libsdl2-dev duktape-dev libimgui-dev libstb-dev nlohmann-json3-dev libglm-dev libtinyxml2-dev zlib1g-dev
  # RtMidi's JACK back end built against jackd2: the jackd2 server below conflicts with
  # the other JACK development package, whose removal would take librtmidi-dev with it.
  libjack-jackd2-dev librtmidi-dev libassimp-dev libogg-dev libvorbis-dev libtheora-dev libcurl4-openssl-dev
  libepoxy-dev libgtest-dev libgmock-dev libbenchmark-dev libgles-dev git
  # tests, tools and the example
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  # The X fonts let a message box open on Xvfb (SDL draws it with a core X font); the X
  # utilities list the windows on the display.
  xvfb xauth xfonts-base x11-utils mesa-utils glslang-tools ffmpeg vorbis-tools sox jackd2 python3 diffutils
  fonts-dejavu-core assimp-testmodels
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "install-deps: done"
