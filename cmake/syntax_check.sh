#!/bin/sh
# Compiler launcher of the header check: runs the compile command it is given with -fsyntax-only
# (the check is whether a header parses alone; no object code is needed), then leaves an empty
# object file behind so that the build tool sees the header as checked until it or what it
# includes changes.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
"$@" -fsyntax-only || exit $?
[ -n "$out" ] && : > "$out"
exit 0
