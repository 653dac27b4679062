#!/usr/bin/env bash
# A shared libtavlo exports exactly the functions the public header marks
# TAVLO_API, and nothing else.
#   tests/consumers/exported_symbols.sh LIBRARY HEADER
# Exits 77 (skipped) when LIBRARY is not a shared library.
set -euo pipefail
library=$1
header=$2
case $library in
  *.so*) ;;
  *) echo "skipped: $library is not a shared library (configure with -DBUILD_SHARED_LIBS=ON)"; exit 77 ;;
esac
command -v nm >/dev/null || { echo "skipped: nm is not installed"; exit 77; }

expected=$(sed -n 's/^TAVLO_API .*[ *]\([a-z_][a-z_0-9]*\)(.*/\1/p' "$header" | sort)
# The linker's own bounds of the data sections (_edata, _end, __bss_start),
# which GNU ld exports from a library linked with Qt's, are not functions
# of the library.
exported=$(nm -D --defined-only "$library" | awk '$3 !~ /^(__bss_start|_edata|_end)$/ {print $3}' | sort)
if [ -z "$expected" ] || [ "$exported" != "$expected" ]; then
  echo "exported by $library:"; echo "$exported"
  echo "declared TAVLO_API in $header:"; echo "$expected"
  exit 1
fi
echo "$library exports only: $(echo $expected)"
