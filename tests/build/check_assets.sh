#!/usr/bin/env bash
# Every asset the code names ("assets/images/adult_icon.png" and the like, as a string literal in
# the code of the product) is in the bundle, and a picture is a picture.
#
#   check_assets.sh <source folder> <bundle's app_assets folder>
set -euo pipefail

source_dir=$1
assets_root=$2

[ -d "$assets_root/assets" ] || { echo "no assets in $assets_root: build the bundle first"; exit 1; }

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
for asset in "${named[@]}"; do
  file="$assets_root/$asset"
  problem=""
  if [[ $asset == */ ]]; then
    [ -d "$file" ] || problem="folder missing"
  elif [ ! -s "$file" ]; then
    problem="missing or empty"
  else
    case "$asset" in
      *.png) [ "$(head -c 4 "$file" | tail -c 3)" = "PNG" ] || problem="not a PNG picture" ;;
      *.svg) grep -q '<svg' "$file" || problem="not an SVG picture" ;;
    esac
  fi
  if [ -n "$problem" ]; then
    echo "MISSING  $asset: $problem ($file)"
    failures=$((failures + 1))
  else
    echo "ok       $asset"
  fi
done
echo "${#named[@]} assets named by the code, $failures missing"
[ "$failures" -eq 0 ]
