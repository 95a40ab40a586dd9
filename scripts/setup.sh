#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent, and quiet when all is there.
#   --list   prints the package names and installs nothing (the build test checks them against
#            what the configure step finds)
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  # the test build's compiler and linker (scripts/test.sh)
  clang lld
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-svg-dev qt6-websockets-dev qt6-multimedia-dev
  qcoro-qt6-dev qtkeychain-qt6-dev libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libicu-dev
  shared-mime-info libgl-dev libqt6opengl6-dev
  # Qt's own texts (the file dialogs) in Chinese
  qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  librlottie-dev libquazip1-qt6-dev
  # tests make a short video with it
  ffmpeg
  fonts-noto-cjk fonts-noto-color-emoji fonts-material-design-icons-iconfont xvfb xauth
  # the Windows host: cross compiler, and wine to run its tests
  mingw-w64 g++-mingw-w64-x86-64-posix wine wine64
)

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
