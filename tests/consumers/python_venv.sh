#!/usr/bin/env bash
# A fresh virtual environment gets the Python package with the README's
# command (pip from the source tree, no package index) and renders a reply
# streamed in 100-byte chunks, byte for byte as the tool renders it.
#   tests/consumers/python_venv.sh SOURCE_DIR PYTHON TAVLO
set -euo pipefail
source_dir=$(cd "$1" && pwd)
python=$2
tavlo=$3
if ! "$python" -c 'import ensurepip, setuptools, wheel' 2>/dev/null; then
  echo "skipped: $python lacks venv, setuptools or wheel (apt-get install python3-venv python3-setuptools python3-wheel)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source_dir"
"$python" -m venv --system-site-packages "$work/env"
"$work/env/bin/pip" install --no-build-isolation --no-index ./python >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

reply="$source_dir/tests/fixtures/python/reply.md"
cd "$work"
env/bin/python - "$reply" >"$work/streamed" <<'PYTHON'
import sys
import tavlo

assert tavlo.__file__.startswith(sys.prefix), tavlo.__file__
data = open(sys.argv[1], "rb").read()
tavlo.stream((data[i:i + 100] for i in range(0, len(data), 100)), width=80, hyperlinks=False)
PYTHON
"$tavlo" -w 80 -8 off "$reply" >"$work/expected"
if ! cmp -s "$work/streamed" "$work/expected"; then
  echo "the streamed reply differs from the tool's output:"
  diff "$work/expected" "$work/streamed" | head -20
  exit 1
fi
echo "installed the Python package into a fresh virtual environment and streamed a reply"
