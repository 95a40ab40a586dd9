#!/bin/sh
# Compiler launcher of the shared precompiled headers (qb_pch, qb_test_pch), in front of the usual
# one (ccache). GCC never writes the same .gch twice (clang's .pch is handled alike), and ccache
# hashes the header into the key of every file that uses it: a header compiled anew (a new build
# folder, a cleaned one, an evicted cache entry) made the whole tree miss. After the header is
# compiled this writes <header>.sum, a checksum of the command and of every file the header read
# (its depfile); ccache, told CCACHE_PCH_EXTSUM, hashes that instead, which changes only when what
# went into the header changes.
"$@" || exit $?
out=
dep=
prev=
for arg in "$@"; do
  case "$prev" in
    -o) out=$arg ;;
    -MF) dep=$arg ;;
  esac
  prev=$arg
done
case "$out" in
  *.gch|*.pch) ;;
  *) exit 0 ;;
esac
if [ -z "$dep" ] || [ ! -f "$dep" ]; then
  # Without the list of what it read there is no safe checksum: ccache hashes the header itself.
  rm -f "$out.sum"
  exit 0
fi
# The command names the source folder (and the build folder in it); a clone or a work tree elsewhere
# compiles the same header, so the folder counts as its name relative to itself.
base=
for arg in "$@"; do
  case "$arg" in
    CCACHE_BASEDIR=*) base=${arg#CCACHE_BASEDIR=} ;;
  esac
done
{
  if [ -n "$base" ]; then
    printf '%s\n' "$*" | sed "s|$base|.|g"
  else
    printf '%s\n' "$*"
  fi
  # The files' contents only: ccache writes their names relative to the source folder.
  sed -e '1s/^[^:]*://' -e 's/\\$//' "$dep" | tr ' ' '\n' | grep -v '^$' | while read -r file; do
    cat "$file"
  done
} | sha256sum | cut -d' ' -f1 > "$out.sum.tmp" && mv "$out.sum.tmp" "$out.sum"
