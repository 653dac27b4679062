#!/usr/bin/env bash
# Configures this source tree as a machine without GoogleTest and without
# KSyntaxHighlighting would see it, builds the tool alone and renders a
# document with it: configuration must say in one line each that the tests
# and code colouring are left out and go on, the build must not compile a
# single test, and --highlight must say in one line that it cannot colour
# and render as without it.
#   tests/consumers/build_without_gtest.sh SOURCE_DIR [CMAKE] [extra configure arguments...]
set -euo pipefail
source_dir=$(cd "$1" && pwd)
cmake=${2:-cmake}
shift $(( $# >= 2 ? 2 : 1 ))
if ! command -v ninja >/dev/null; then
  echo "skipped: ninja is not installed"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" -S "$source_dir" -B "$work/build" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=TRUE \
  -DCMAKE_DISABLE_FIND_PACKAGE_KF5SyntaxHighlighting=TRUE "$@" \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
mentions=$(grep -c GoogleTest "$work/configure.log" || true)
if [ "$mentions" != 1 ]; then
  echo "configuration should mention the missing GoogleTest once, not $mentions times:"
  cat "$work/configure.log"
  exit 1
fi
mentions=$(grep -c KSyntaxHighlighting "$work/configure.log" || true)
if [ "$mentions" != 1 ]; then
  echo "configuration should mention the missing KSyntaxHighlighting once, not $mentions times:"
  cat "$work/configure.log"
  exit 1
fi
if ninja -C "$work/build" -t targets all | grep -q '^test_'; then
  echo "a test target was configured without GoogleTest"
  exit 1
fi
"$cmake" --build "$work/build" --target tavlo >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

expected=$'# Notes\n\nSome text.\n'
got=$(printf '# Notes\n\nSome *text*.\n' | "$work/build/tavlo" --boring --width 40; echo x)
if [ "${got%x}" != "$expected" ]; then
  printf 'unexpected output:\n%s\n' "${got%x}"
  exit 1
fi
fenced=$'```python\nx = 1\n```\n'
plain=$(printf '%s' "$fenced" | "$work/build/tavlo" --width 40; echo x)
got=$(printf '%s' "$fenced" | "$work/build/tavlo" --width 40 --highlight 2>"$work/stderr"; echo x)
if [ "$got" != "$plain" ] || [ "$(cat "$work/stderr")" != "tavlo: --highlight: this tavlo is built without code colouring" ]; then
  printf 'unexpected output of --highlight without the engine:\n%s\nstandard error:\n' "${got%x}"
  cat "$work/stderr"
  exit 1
fi
echo "built and ran the tool without GoogleTest and without code colouring"
