#!/usr/bin/env bash
# Every asset the code names ("assets/images/adult_icon.png" and the like, as a string literal in
# the code of the product) is in the bundle, and so is every asset the build makes (the manifest
# written at configure time: rendered pictures, weather icons, animation archives); a picture is a
# picture and an archive an archive.
#
#   check_assets.sh <source folder> <bundle's app_assets folder> [<asset manifest>]
set -euo pipefail

source_dir=$1
assets_root=$2
manifest=${3:-}

[ -d "$assets_root/assets" ] || { echo "no assets in $assets_root: build the bundle first"; exit 1; }
assets_root=$(cd "$assets_root" && pwd)

# String literals starting with "assets/" (or "/assets/", joined to the assets folder) in the
# product's code; comment lines are left out (they name example paths).
mapfile -t named < <(
  cd "$source_dir" &&
    grep -rhE --include='*.cpp' --include='*.h' '"/?assets/[^"]+"' app common engine runner 2>/dev/null |
    grep -vE '^[[:space:]]*(//|\*|/\*)' |
    grep -oE '"/?assets/[^"]+"' | tr -d '"' | sed 's|^/||' | sort -u
)
[ ${#named[@]} -gt 0 ] || { echo "the code names no asset"; exit 1; }

failures=0
# check <name shown> <file>
check() {
  local asset=$1 file=$2 problem=""
  if [[ $asset == */ ]]; then
    [ -d "$file" ] || problem="folder missing"
  elif [ ! -s "$file" ]; then
    problem="missing or empty"
  else
    case "$asset" in
      *.png) [ "$(head -c 4 "$file" | tail -c 3)" = "PNG" ] || problem="not a PNG picture" ;;
      *.svg) grep -q '<svg' "$file" || problem="not an SVG picture" ;;
      *.zip | *.ltzip) [ "$(head -c 2 "$file")" = "PK" ] || problem="not a zip archive" ;;
    esac
  fi
  if [ -n "$problem" ]; then
    echo "MISSING  $asset: $problem ($file)"
    failures=$((failures + 1))
  else
    echo "ok       $asset"
  fi
}

for asset in "${named[@]}"; do
  check "$asset" "$assets_root/$asset"
done
echo "${#named[@]} assets named by the code, $failures missing"

if [ -n "$manifest" ]; then
  [ -s "$manifest" ] || { echo "no asset manifest at $manifest: configure first"; exit 1; }
  made=0
  before=$failures
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    case "$file" in
      "$assets_root"/assets/*) ;;
      *) echo "OUTSIDE  $file is made outside $assets_root/assets"; failures=$((failures + 1)); continue ;;
    esac
    check "${file#"$assets_root"/}" "$file"
    made=$((made + 1))
  done < "$manifest"
  echo "$made assets made by the build, $((failures - before)) missing"
fi
[ "$failures" -eq 0 ]
