#!/usr/bin/env bash
# scripts/check_headers.sh on a copy of the fixture project made a git repository: which headers a
# change selects, that a selected header which does not compile alone fails the check, and when
# --all records the commit.
#   header_selection_test.sh <repository root> <work folder> <CMake generator>
set -uo pipefail
repo="$1"
work="$2"
generator="$3"
command -v git > /dev/null || { echo "git is not installed"; exit 77; }
check="$repo/scripts/check_headers.sh"
src="$work/src"
build="$work/build"
rm -rf "$work"
mkdir -p "$work"
cp -r "$repo/tests/structure/fixtures/project" "$src"
cd "$src"
# A chain of includes: panel.h -> widget.h -> base.h.
printf '#pragma once\n#include "common/utils/base/base.h"\n\nint widgetValue();\n' > common/ui/widget/widget.h
printf '#pragma once\n#include "common/ui/widget/widget.h"\n\ninline int panelValue() { return widgetValue(); }\n' > common/ui/widget/panel.h
export GIT_AUTHOR_NAME=fixture GIT_AUTHOR_EMAIL=fixture@example.invalid
export GIT_COMMITTER_NAME=fixture GIT_COMMITTER_EMAIL=fixture@example.invalid
git init -q . && git add -A && git commit -qm fixture || exit 1
checked="$(git rev-parse HEAD)"

configure() {
  cmake -S "$src" -B "$build" -G "$generator" -DQB_SOURCE_ROOT="$repo" -DFIXTURE_CASE=clean > "$work/configure.log" 2>&1 \
    || { cat "$work/configure.log"; exit 1; }
}
record() { mkdir -p .ci && printf '# checked\n%s\n' "$1" > .ci/headers-checked; }
reset() {
  git reset -q --hard "$checked" && git clean -qfd -e .ci
  record "$checked"
}

failures=0
# expect <case> <expected headers, space-separated; "" for none>: lists what the script selects.
expect() {
  local name="$1" want got
  want="$(printf '%s\n' $2 | sed '/^$/d' | sort)"
  got="$(bash "$check" --source "$src" --build-dir "$build" --list | tail -n +2)"
  if [ "$got" != "$want" ]; then
    echo "FAIL $name: selected [$(echo $got)], expected [$(echo $want)]"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

all="common/ui/widget/panel.h common/ui/widget/widget.h common/utils/base/base.h"
configure

reset
expect "nothing changed" ""

reset; echo "// a note" >> common/utils/base/base.h
expect "a header and all that include it, directly or not" "$all"

reset; echo "// a note" >> common/ui/widget/panel.h
expect "a header nothing includes" "common/ui/widget/panel.h"

reset; echo "// a note" >> common/utils/base/base.cpp
expect "a source file selects nothing" ""

reset; echo "# a note" >> common/ui/widget/CMakeLists.txt
expect "an area's CMakeLists.txt: its headers and their includers" "common/ui/widget/panel.h common/ui/widget/widget.h"

reset; echo "# a note" >> CMakeLists.txt
expect "the top CMakeLists.txt: every header" "$all"

reset; echo "// a note" >> common/ui/widget/widget.h; git commit -qam "widget note"
expect "a committed change" "common/ui/widget/panel.h common/ui/widget/widget.h"

reset; printf '#pragma once\nint extraValue();\n' > common/utils/base/extra.h; configure
expect "a new header" "common/utils/base/extra.h"
rm -f common/utils/base/extra.h; configure

reset; record 0123456789abcdef0123456789abcdef01234567
expect "a commit unknown to the clone: every header" "$all"

reset; rm -f .ci/headers-checked
expect "no record: every header" "$all"

# A selected header that needs others fails the check and is named; one left out is not built.
reset; printf '#pragma once\n\nstd::string panelName();\n' > common/ui/widget/panel.h
out="$(bash "$check" --source "$src" --build-dir "$build" --jobs 2 2>&1)"
if [ $? -eq 0 ] || ! grep -q "panel.h" <<< "$out"; then
  echo "FAIL a header that needs others: the check passed or did not name it:"; echo "$out"
  failures=$((failures + 1))
else
  echo "ok   a header that needs others fails the check"
fi
if grep -q "base_h.cpp" <<< "$out"; then
  echo "FAIL the check built a header that no change can break:"; echo "$out"
  failures=$((failures + 1))
fi

# --all records HEAD only when the code is committed.
reset; echo "// a note" >> common/utils/base/base.h
bash "$check" --all --source "$src" --build-dir "$build" --jobs 2 > "$work/all.log" 2>&1
if [ "$(grep -v '^#' .ci/headers-checked)" != "$checked" ]; then
  echo "FAIL --all recorded a tree with changes not committed"; cat "$work/all.log"
  failures=$((failures + 1))
else
  echo "ok   --all does not record uncommitted code"
fi
git commit -qam "base note"
bash "$check" --all --source "$src" --build-dir "$build" --jobs 2 > "$work/all.log" 2>&1
if [ "$(grep -v '^#' .ci/headers-checked)" != "$(git rev-parse HEAD)" ]; then
  echo "FAIL --all did not record the committed HEAD"; cat "$work/all.log"
  failures=$((failures + 1))
else
  echo "ok   --all records the committed HEAD"
fi

exit $((failures > 0))
