#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the application under a virtual display instead:"
  echo "  xvfb-run -a -s '-screen 0 1600x900x24' build/bundle/quillbook"
  exit 1
fi
exec build/bundle/quillbook "$@"
