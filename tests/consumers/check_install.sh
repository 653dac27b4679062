#!/usr/bin/env bash
# Installs a tavlo build into a temporary prefix and builds the two C
# programs here against the installed files, one through pkg-config and one
# through the CMake package; both must render the expected bytes.
#   tests/consumers/check_install.sh BUILD_DIR [CMAKE]
# Exits 77 (skipped) when no C compiler or pkg-config is at hand.
set -euo pipefail
build=$(cd "$1" && pwd)
cmake=${2:-cmake}
here=$(cd "$(dirname "$0")" && pwd)
cc=${CC:-cc}
for tool in "$cc" pkg-config; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

version=$("$prefix/bin/tavlo" --version)
for file in bin/tavlo include/tavlo.h lib/pkgconfig/tavlo.pc lib/cmake/tavlo/tavloConfig.cmake \
            share/man/man1/tavlo.1 share/bash-completion/completions/tavlo; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ -f "$prefix/lib/libtavlo.a" ] || [ -f "$prefix/lib/libtavlo.so" ] ||
  { echo "not installed: lib/libtavlo.a or lib/libtavlo.so"; exit 1; }
grep -q "\"tavlo $version\"" "$prefix/share/man/man1/tavlo.1" ||
  { echo "the manual page does not carry version $version"; exit 1; }

# With code colouring built, the installed tool finds the module installed
# beside the library (and nothing but the option opens it).
if [ -f "$build/libtavlo-highlight.so" ]; then
  [ -f "$prefix/lib/libtavlo-highlight.so" ] || { echo "not installed: lib/libtavlo-highlight.so"; exit 1; }
  coloured=$(printf '```python\nx = 1\n```\n' | env -i "$prefix/bin/tavlo" --highlight 2>&1 >/dev/null)
  [ -z "$coloured" ] || { echo "the installed tool cannot colour code: $coloured"; exit 1; }
  if readelf -d "$prefix/bin/tavlo" $(ls "$prefix"/lib/libtavlo.so 2>/dev/null) | grep -i 'NEEDED.*qt'; then
    echo "the tool or the library links Qt"
    exit 1
  fi
fi

export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
export LD_LIBRARY_PATH=$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
pc_version=$(pkg-config --modversion tavlo)
[ "$pc_version" = "$version" ] || { echo "pkg-config version $pc_version, tool $version"; exit 1; }

echo "-- through pkg-config"
# shellcheck disable=SC2046
"$cc" -std=c11 -Wall -Wextra -Werror -o "$work/render_string" "$here/render_string.c" \
  $(pkg-config --cflags --libs tavlo)
"$work/render_string"

echo "-- through find_package"
"$cmake" -S "$here/find-package" -B "$work/find-package" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="-Wall -Wextra -Werror" >/dev/null
"$cmake" --build "$work/find-package" >/dev/null
"$work/find-package/push_pieces"
echo "installed tavlo $version works through pkg-config and find_package"
