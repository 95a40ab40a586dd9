#!/usr/bin/env bash
# Every CMake package the configure step found must come from a Debian package that the set-up
# script installs: one it names, or one that those pull in (without recommends, as it installs).
# A package found only because it happens to be on this machine breaks the build on a fresh one.
#
#   check_packages.sh <CMakeCache.txt> <set-up script> <folder for the cached dependency closure>
#
# Looks at the package configurations found (the `<Name>_DIR` entries of the cache), the files from
# the system the application opens at run time (the `QB_RUNTIME_FILE_<what>` entries) and, once the
# build files exist, at every library outside the project on the targets' link lines (what find
# modules such as ICU or OpenGL found and the build really uses; their optional finds are left out).
# Exits 77 (skipped) where dpkg or apt-cache is missing.
set -euo pipefail

cache_file=$1
setup_script=$2
work_dir=$3

if ! command -v dpkg >/dev/null || ! command -v apt-cache >/dev/null; then
  echo "no dpkg/apt-cache here: skipped"
  exit 77
fi
[ -f "$cache_file" ] || { echo "no CMake cache at $cache_file"; exit 1; }

named=$(bash "$setup_script" --list | tr ' ' '\n' | sed '/^$/d' | sort -u)
[ -n "$named" ] || { echo "$setup_script --list named no package"; exit 1; }

# The dependency closure of the named packages, cached by the list and the package database.
mkdir -p "$work_dir"
key=$({
  printf '%s\n' "$named"
  stat -c '%Y' /var/lib/dpkg/status /var/lib/apt/lists 2>/dev/null || true
} | sha256sum | cut -c1-16)
closure="$work_dir/closure-$key.txt"
if [ ! -s "$closure" ]; then
  # shellcheck disable=SC2086
  apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
      --no-replaces --no-enhances $named |
    grep -v '^ ' | sed -e 's/^<\(.*\)>$/\1/' -e 's/:.*$//' | sort -u > "$closure.tmp"
  mv "$closure.tmp" "$closure"
fi

source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache_file")
binary_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache_file")
inside_project() {
  case "$1" in
    "$source_dir"/* | "$binary_dir"/*) return 0 ;;
    *) return 1 ;;
  esac
}

# what was found -> the file that stands for it (a package's configuration file, or the library).
declare -A found=()
while IFS= read -r line; do
  name=${line%%:*}
  folder=${line#*=}
  [ -d "$folder" ] || continue
  inside_project "$folder" && continue
  package=${name%_DIR}
  lower=$(printf '%s' "$package" | tr '[:upper:]' '[:lower:]')
  for candidate in "$folder/${package}Config.cmake" "$folder/${lower}-config.cmake"; do
    if [ -f "$candidate" ]; then found[$name]=$candidate; break; fi
  done
  # Anything else is a plain include folder of a find module, not a package configuration.
done < <(grep -E '^[A-Za-z0-9_.+-]+_DIR:PATH=' "$cache_file")

# Files from the system the application opens at run time (QB_RUNTIME_FILE_<what> in the cache).
while IFS= read -r line; do
  name=${line%%:*}
  file=${line#*=}
  [ -n "$file" ] || continue
  found["runtime:${name#QB_RUNTIME_FILE_}"]=$file
done < <(grep -E '^QB_RUNTIME_FILE_[A-Z0-9_]+:INTERNAL=' "$cache_file")

ninja_file="$(dirname "$cache_file")/build.ninja"
if [ -f "$ninja_file" ]; then
  while IFS= read -r library; do
    [ -f "$library" ] || continue
    inside_project "$library" && continue
    found["linked:${library##*/}"]=$library
  done < <(grep -E '^ *LINK_LIBRARIES = ' "$ninja_file" | tr ' ' '\n' | grep -E '^/' | sort -u)
fi

[ ${#found[@]} -gt 0 ] || { echo "the CMake cache names no found package"; exit 1; }

# file -> owning packages, asked of dpkg once for all files.
declare -A owners=()
while IFS= read -r line; do
  path=${line#*: }
  packages=$(printf '%s\n' "${line%%: /*}" | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*$//' | tr '\n' ' ')
  owners[$path]=$packages
done < <(dpkg -S "${found[@]}" 2>/dev/null || true)

owner_of() {
  local path=$1 out candidate
  if [ -n "${owners[$path]:-}" ]; then
    tr ' ' '\n' <<< "${owners[$path]}" | sed '/^$/d'
    return 0
  fi
  # Recorded under another name: through a link, or under / before the /usr merge.
  for candidate in "$(readlink -f "$path")" "${path#/usr}"; do
    if out=$(dpkg -S "$candidate" 2>/dev/null); then
      printf '%s\n' "${out%%: /*}" | tr ',' '\n' | sed -e 's/^ *//' -e 's/:.*$//'
      return 0
    fi
  done
  return 1
}

failures=0
checked=0
while IFS= read -r name; do
  file=${found[$name]}
  checked=$((checked + 1))
  if ! owned=$(owner_of "$file"); then
    echo "MISSING  $name: $file belongs to no Debian package (installed by hand?)"
    failures=$((failures + 1))
    continue
  fi
  covered=""
  for owner in $owned; do
    if grep -qxF "$owner" "$closure"; then covered=$owner; break; fi
  done
  if [ -n "$covered" ]; then
    echo "ok       $name: $covered"
  else
    echo "MISSING  $name: $file is in $(printf '%s' "$owned" | tr '\n' ','), which $setup_script neither names nor pulls in"
    failures=$((failures + 1))
  fi
done < <(printf '%s\n' "${!found[@]}" | sort)

echo "$checked found packages checked, $failures not installed by the set-up script"
[ "$failures" -eq 0 ]
