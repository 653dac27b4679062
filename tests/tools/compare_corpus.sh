#!/bin/sh
# Renders a corpus of Markdown documents through two tavlo executables and
# reports every document and setting whose output or exit status differs.
#
#   tests/tools/compare_corpus.sh BASE NEW [DIR...]
#
# The corpus is every .md, .md.gz and .markdown file under the given
# directories (default: /usr/share/doc and tests/fixtures), each rendered at
# widths 80, 40 and 20; styled, styled with OSC 8 hyperlinks, and boring;
# without margins and with --margin-left 4 --margin-right 2; and as an HTML
# page (styled and boring, and with a content width of 40).
# Exit status: 0 when every output is identical, 1 otherwise, 2 on misuse.
set -u

if [ $# -lt 2 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 BASE NEW [DIR...]" >&2
    exit 2
fi
base=$1
new=$2
shift 2
here=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -gt 0 ] || set -- /usr/share/doc "$here/tests/fixtures"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

documents=0
renders=0
differences=0

# Renders $1 with the remaining arguments through both executables.
compare() {
    doc=$1
    shift
    OSC8= "$base" "$@" "$doc" >"$work/base.out" 2>"$work/base.err"
    base_status=$?
    OSC8= "$new" "$@" "$doc" >"$work/new.out" 2>"$work/new.err"
    new_status=$?
    renders=$((renders + 1))
    if [ "$base_status" != "$new_status" ] || ! cmp -s "$work/base.out" "$work/new.out" ||
        ! cmp -s "$work/base.err" "$work/new.err"; then
        differences=$((differences + 1))
        echo "DIFFERS: $label $*"
    fi
}

find "$@" -type f \( -name '*.md' -o -name '*.md.gz' -o -name '*.markdown' \) 2>/dev/null |
    sort >"$work/list"

while IFS= read -r path; do
    label=$path
    case $path in
    *.gz)
        gzip -dc "$path" >"$work/doc.md" 2>/dev/null || continue
        doc=$work/doc.md
        ;;
    *) doc=$path ;;
    esac
    documents=$((documents + 1))
    for width in 80 40 20; do
        for margins in "" "--margin-left 4 --margin-right 2"; do
            # shellcheck disable=SC2086 # the margin flags are two words each
            compare "$doc" --width "$width" $margins --osc8 off
            # shellcheck disable=SC2086
            compare "$doc" --width "$width" $margins --osc8 on
            # shellcheck disable=SC2086
            compare "$doc" --width "$width" $margins --boring
        done
    done
    compare "$doc" --html
    compare "$doc" --html --boring
    compare "$doc" --html --html-content-width 40
done <"$work/list"

echo "$documents documents, $renders renders, $differences differences"
[ "$differences" -eq 0 ]
