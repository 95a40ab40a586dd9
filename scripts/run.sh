#!/usr/bin/env bash
# Installs what is missing, builds, starts the loopback test server with the demo data (unless a
# server already answers on its port), then the application; stops the server it started when the
# application exits.
#
#   --smoke  what CI runs: the same set-up and build, then the loopback server on a free port and the
#            application as a new user under a virtual display; waits for the sign-in page's first
#            frame, asks the application to quit (SIGTERM, as closing its window), and fails on a
#            build error, a crash, a sanitizer report, a time-out or a non-zero exit.
set -euo pipefail
cd "$(dirname "$0")/.."
smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi
bash scripts/setup.sh
# Only what runs: the bundle (the host, the application library, its plugin and assets) and the
# loopback server. The test command builds the rest into the same folder.
BUILD_TARGETS="quillbook quillbook_test_server" bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"

if [ "$smoke" -eq 1 ]; then
  exec bash scripts/run_smoke.sh "$BUILD_DIR"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the application under a virtual display instead:"
  echo "  xvfb-run -a -s '-screen 0 1600x900x24' bash scripts/run.sh"
  exit 1
fi

# The port the build was configured with (the application's develop and test roots use it).
port="$(sed -n 's/^QB_TEST_SERVER_PORT:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null | head -n 1)"
port="${port:-18765}"
case "$port" in
  ''|*[!0-9]*) echo "QB_TEST_SERVER_PORT is not a port number: $port" >&2; exit 1 ;;
esac

answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if answers; then
  echo "A server already answers on 127.0.0.1:$port; the application uses it."
else
  data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/quillbook/test-server"
  mkdir -p "$data_dir"
  "$BUILD_DIR/tests/server/quillbook_test_server" --port "$port" --demo --state "$data_dir/state.json" &
  server_pid=$!
  echo "Test server: http://127.0.0.1:$port, state in $data_dir/state.json"
  # Wait (at most 10 s) until it listens.
  for _ in $(seq 1 100); do
    if answers; then
      break
    fi
    if ! kill -0 "$server_pid" 2>/dev/null; then
      echo "The test server did not start." >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! answers; then
    echo "The test server does not answer on 127.0.0.1:$port." >&2
    exit 1
  fi
fi

status=0
"$BUILD_DIR/bundle/quillbook" "$@" || status=$?
exit "$status"
