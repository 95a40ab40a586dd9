#!/usr/bin/env bash
# The Windows leg: cross-builds the Windows host with MinGW-w64 (runner/win32, against the stub
# engine), runs its tests under wine, then starts quillbook.exe from another folder and checks what
# reached the engine. Run after the Linux build (it draws the icon with that build's svg renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux_build="$root/${BUILD_DIR:-build}"
out="$root/${MINGW_BUILD_DIR:-build-mingw}"
start=$SECONDS

cmake --build "$linux_build" --target qb_svg_render >/dev/null
if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S runner/win32 -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DQB_SVG_RENDER="$linux_build/tools/svg_render/qb_svg_render" >/dev/null
fi
cmake --build "$out" --parallel "$(nproc)"

export WINEPREFIX="$out/wineprefix" WINEDEBUG=-all
# The prefix is made once; later runs reuse it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # On a loaded machine the virtual screen may not come up in time for the first start: one more try.
  xvfb-run -a wineboot -i >/dev/null 2>&1 || { sleep 2; xvfb-run -a wineboot -i >/dev/null 2>&1; }
fi
screen=(xvfb-run -a -s "-screen 0 2560x1600x24")
"${screen[@]}" ctest --test-dir "$out" --output-on-failure

failures=0
check() {  # check <what> <condition...>
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
# run_host <record> <stderr> <arguments...>: quillbook.exe started in another folder; its exit code.
run_host() {
  local record=$1 errors=$2
  shift 2
  rm -f "$record"
  (cd "$elsewhere" && QUILLBOOK_STUB_RECORD="$record" "${screen[@]}" wine "$out/quillbook.exe" "$@" 2>"$errors") && return 0 || return $?
}
personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'

# Arguments with a blank and an empty one; the stub closes the window after its first frame.
code=0
QUILLBOOK_STUB_CLOSE=1 run_host "$elsewhere/args.txt" "$elsewhere/args.err" a "b c" "" || code=$?
check "normal close ends with 0" test "$code" -eq 0
check "three arguments, in order" test "$(grep '^argument' "$elsewhere/args.txt")" = "$(printf 'argument [a]\nargument [b c]\nargument []')"
check "library from the executable's folder" grep -qF "library Z:${out//\//\\}\\data\\app.so" "$elsewhere/args.txt"
check "eleven plugins before the view is attached" test "$(grep -c '^plugin .* before attach$' "$elsewhere/args.txt")" -eq 11
check "hidden until the first frame" grep -qx 'frame 1 hidden' "$elsewhere/args.txt"
check "window at 96 dpi" grep -q 'window at (10, 10) 1280 x 720 for 96 dpi' "$elsewhere/args.err"

# An engine that cannot start: no window, exit 1.
code=0
QUILLBOOK_STUB_REFUSE=1 run_host "$elsewhere/refused.txt" "$elsewhere/refused.err" || code=$?
check "refused view ends with 1" test "$code" -eq 1
check "nothing registered or drawn after a refusal" test "$(grep -c '^plugin\|^frame' "$elsewhere/refused.txt")" -eq 0

# A 120-dpi monitor and apps in the dark theme.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null 2>&1
wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1
code=0
QUILLBOOK_STUB_CLOSE=1 run_host "$elsewhere/dpi.txt" "$elsewhere/dpi.err" || code=$?
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
wine reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1
check "window at 120 dpi" grep -q 'window at (12, 12) 1600 x 900 for 120 dpi' "$elsewhere/dpi.err"
check "dark title bar" grep -q 'dark title bar' "$elsewhere/dpi.err"
wineserver -w

echo "Windows leg took $((SECONDS - start)) s"
if [ "$failures" -ne 0 ]; then
  echo "$failures Windows host checks failed"
  exit 1
fi
