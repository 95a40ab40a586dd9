#!/usr/bin/env bash
# Checks that headers compile alone (each in a translation unit of its own, with only its area's
# dependencies; see cmake/Targets.cmake).
#
#   scripts/check_headers.sh [--build-dir DIR] [--jobs N] [--list]
#       checks the headers a change since the commit in .ci/headers-checked can break: the headers
#       changed or added since, those of an area whose other files (CMakeLists.txt, generator input)
#       changed, and every header that includes one of them, directly or not. Every header when
#       the file is missing, its commit is unknown to this clone, or the build's own files (cmake/,
#       the top CMakeLists.txt) changed. --list prints the headers and builds nothing.
#   scripts/check_headers.sh --all [--build-dir DIR] [--jobs N]
#       checks every header; when all pass and the code is committed, writes HEAD into
#       .ci/headers-checked (commit that file).
#
# DIR is a configured build folder (default: build). --source ROOT checks another tree (the tests).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build_dir=build
jobs="$(nproc)"
all=0
list=0
while [ $# -gt 0 ]; do
  case "$1" in
    --all) all=1 ;;
    --list) list=1 ;;
    --build-dir) build_dir="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --source) root="$(cd "$2" && pwd)"; shift ;;
    *) echo "check_headers.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
manifest="$build_dir/header_check/manifest.txt"
record="$root/.ci/headers-checked"
if [ ! -f "$manifest" ]; then
  echo "check_headers.sh: $manifest is missing: configure $build_dir first (with QB_CHECK_HEADERS=ON)" >&2
  exit 2
fi

# header -> its translation unit, and translation unit -> object (relative to the build folder,
# as the build tool names it).
declare -A source_of object_of
headers=()
while read -r kind a b; do
  case "$kind" in
    H) source_of[$a]=$b; headers+=("$a") ;;
    O) o="${a%.o}"; object_of[${o##*/}]="${a#"$build_dir"/}" ;;
  esac
done < "$manifest"

in_git() { git -C "$root" "$@"; }

base=""
reason=""
if [ "$all" = 1 ]; then
  reason="--all"
elif ! in_git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  reason="$root is not a git work tree"
elif [ ! -f "$record" ]; then
  reason="${record#"$root"/} is missing"
else
  base="$(grep -v '^#' "$record" | grep -m1 -oE '[0-9a-f]{7,40}' || true)"
  if [ -z "$base" ] || ! in_git cat-file -e "$base^{commit}" 2> /dev/null; then
    reason="the commit in ${record#"$root"/} (${base:-none}) is unknown to this clone"
    base=""
  fi
fi

selected=()
if [ -z "$base" ]; then
  echo "Checking every header: $reason"
  selected=("${headers[@]}")
else
  # What differs from the checked commit: committed, staged or not, and new files.
  mapfile -t changed < <({ in_git diff --name-only --no-renames "$base" --; in_git ls-files --others --exclude-standard; } | sort -u)
  declare -A hit_path hit_dir
  build_changed=""
  for f in "${changed[@]}"; do
    case "$f" in
      # The Windows leg's toolchain file is read by that build only.
      cmake/mingw-w64.cmake) ;;
      cmake/*|CMakeLists.txt) build_changed="$f" ;;
      *.cpp) ;;
      *.h) hit_path[$f]=1 ;;
      # Any other file of an area's folder (its CMakeLists.txt, a generator's input) can change
      # what its headers see, generated headers included.
      *) hit_dir[${f%/*}]=1 ;;
    esac
  done
  if [ -n "$build_changed" ]; then
    echo "Checking every header: $build_changed changed since $base"
    selected=("${headers[@]}")
  else
    # What each header includes by path from the source root (one grep for all).
    declare -A includes
    while IFS=: read -r h line; do
      inc="${line#*[\"<]}"
      includes[$h]+="${inc%%[\">]*} "
    done < <(cd "$root" && for h in "${headers[@]}"; do [ -f "$h" ] && printf '%s\0' "$h"; done |
               xargs -0 -r grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' || true)
    declare -A chosen
    grew=1
    while [ "$grew" = 1 ]; do
      grew=0
      for h in "${headers[@]}"; do
        [ -n "${chosen[$h]:-}" ] && continue
        hit=0
        if [ -n "${hit_path[$h]:-}" ] || [ -n "${hit_dir[${h%/*}]:-}" ]; then
          hit=1
        else
          for inc in ${includes[$h]:-}; do
            if [ -n "${hit_path[$inc]:-}" ] || [ -n "${hit_dir[${inc%/*}]:-}" ]; then
              hit=1
              break
            fi
          done
        fi
        if [ "$hit" = 1 ]; then
          chosen[$h]=1
          hit_path[$h]=1
          selected+=("$h")
          grew=1
        fi
      done
    done
    echo "Checking ${#selected[@]} of ${#headers[@]} headers: those a change since $base can break"
  fi
fi

if [ "$list" = 1 ]; then
  printf '%s\n' "${selected[@]}" | sort
  exit 0
fi
if [ ${#selected[@]} -eq 0 ]; then
  exit 0
fi

if [ ! -f "$build_dir/build.ninja" ]; then
  # Other generators cannot build single objects: every header.
  cmake --build "$build_dir" --parallel "$jobs" --target qb_header_check
  exit $?
fi
objects=()
for h in "${selected[@]}"; do
  o="${object_of[${source_of[$h]}]:-}"
  if [ -z "$o" ]; then
    echo "check_headers.sh: no object checks $h in $manifest (reconfigure $build_dir)" >&2
    exit 2
  fi
  objects+=("$o")
done
# Going on after a failure names every header that does not compile alone.
status=0
cmake --build "$build_dir" --parallel "$jobs" --target "${objects[@]}" -- -k 0 || status=$?
if [ "$status" -ne 0 ]; then
  exit "$status"
fi

if [ "$all" = 1 ]; then
  if ! in_git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    exit 0
  fi
  # The record stands for the committed tree only: a change not committed was checked, not recorded.
  dirty="$(in_git status --porcelain --untracked-files=no -- cmake CMakeLists.txt common app engine runner)"
  if [ -n "$dirty" ]; then
    echo "Every header compiles alone; not recorded in ${record#"$root"/}: the code has changes not committed:"
    echo "$dirty"
  else
    head="$(in_git rev-parse HEAD)"
    mkdir -p "$(dirname "$record")"
    printf '# The commit at which every header last compiled alone (scripts/check_headers.sh --all writes it).\n%s\n' "$head" > "$record"
    echo "Every header compiles alone at $head; recorded in ${record#"$root"/} (commit it)."
  fi
fi
