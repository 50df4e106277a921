#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the tools need.
# Idempotent and quiet when everything is already there.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # physics
  libbullet-dev
  # data: preferences, json, compression, digests, text, encryption
  libsqlite3-dev libsimdjson-dev zlib1g-dev libssl-dev libicu-dev libsodium-dev
  # web and images
  libcurl4-openssl-dev libcpp-httplib-dev libpng-dev libjpeg-dev ca-certificates
  # game-server socket client
  libasio-dev libmsgpack-cxx-dev
  # input devices, clipboard and window events
  libsdl2-dev
  # rendering: window, OpenGL through libepoxy, headless EGL on Mesa (software rasteriser), text
  libepoxy-dev libegl-dev libegl1-mesa-dev libgl1-mesa-dri libgles-dev
  libfreetype-dev libharfbuzz-dev fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  # the developers' immediate-mode pass (its static library needs stb's symbols)
  libimgui-dev libstb-dev
  # the window tests run under a virtual X server
  xvfb xauth libx11-dev
  # audio: OpenAL Soft, the WAV/Ogg decoder and the Vorbis encoder of the sound tool
  libopenal-dev libsndfile1-dev libvorbis-dev libogg-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: need root (or sudo) to install: ${missing[*]}" >&2
    exit 1
  fi
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
