#!/usr/bin/env bash
# The run command's smoke (scripts/run.sh --smoke, after its set-up and build): the loopback server
# with the demo on a free port, the application as a new user (a home folder of its own) under a
# virtual display pointed at that port; the sign-in page's first frame must show within the time-out,
# and the application must end with 0 when asked to quit, with no crash and no sanitizer report.
#   run_smoke.sh <build folder>
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
timeout_s="${SMOKE_TIMEOUT_S:-90}"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "smoke: FAILED: $1" >&2
  if [ -f "$work/app.log" ]; then
    echo "---- the application's output (last 60 lines)" >&2
    tail -n 60 "$work/app.log" >&2
  fi
  exit 1
}

# The server on a free port (port 0), read back from its first line.
"$build/tests/server/quillbook_test_server" --port 0 --demo --lifetime-seconds 600 >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 100); do
  port="$(sed -n 's|^quillbook test server listening on http://127\.0\.0\.1:\([0-9]*\).*|\1|p' "$work/server.log")"
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the test server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
[ -n "$port" ] || fail "the test server did not say its port"
echo "smoke: test server on 127.0.0.1:$port"

# The application under its own virtual display, as a new user. The inner script waits for the
# sign-in page's frame, then asks the application to quit and hands on its exit code.
mkdir -p "$work/home"
cat >"$work/inner.sh" <<'INNER'
app="$1"; log="$2"; timeout_s="$3"
"$app" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 $((timeout_s * 10))); do
  if grep -q '^startup-trace frame /login ' "$log"; then
    sleep 1  # the page settles: a fault right after its first frame shows too
    kill -TERM "$pid"
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
      echo "smoke: the application did not end within 30 s of being asked to quit" >>"$log"
      kill -KILL "$pid"
      wait "$pid" 2>/dev/null
      exit 124
    fi
    wait "$pid"
    exit $?
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    code=$?
    echo "smoke: the application ended before the sign-in page showed (exit $code)" >>"$log"
    [ "$code" -eq 0 ] && code=1
    exit "$code"
  fi
  sleep 0.1
done
echo "smoke: no sign-in page within $timeout_s s" >>"$log"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
exit 124
INNER
start=$SECONDS
code=0
env HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CACHE_HOME="$work/home/.cache" QUILLBOOK_LOOPBACK_PORT="$port" QUILLBOOK_STARTUP_TRACE=1 \
  xvfb-run -a -s '-screen 0 1600x900x24' bash "$work/inner.sh" "$build/bundle/quillbook" "$work/app.log" "$timeout_s" || code=$?

[ "$code" -eq 0 ] || fail "the application ended with exit code $code"
grep -q '^startup-trace frame /login ' "$work/app.log" || fail "the sign-in page never showed"
if grep -E -q 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (Address|Undefined|Leak)Sanitizer' "$work/app.log"; then
  fail "a sanitizer report"
fi
echo "smoke: ok (the sign-in page showed and the application quit cleanly, $((SECONDS - start)) s)"
