#!/usr/bin/env bash
# Writes tests/layout_outputs.sha256 (its header says what it holds) with
# vorbex and vorbex-mkimage of the build folder given, build/test by default,
# and with coreutils' sha256sum rather than the tests' own SHA-256.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/test}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

layouts=$("$build/vorbex-mkimage" 2>&1 | sed -n 's/^  \([^ ]*\) .*/\1/p' || true)
grep -qx sample <<<"$layouts" || {
    echo "$build/vorbex-mkimage lists no layouts" >&2
    exit 1
}
{
    cat <<'HEADER'
# Each image-maker layout and what vorbex writes for it, checked on every
# build by LayoutOutputs.* (tests/layout_output_test.cpp): the SHA-256 of
# the image, then of each file, in the order vorbex prints the names.
# Made by coreutils' sha256sum; regenerate, only for a change that is meant:
#   bash tests/layout_outputs.sh BUILD-FOLDER
HEADER
    for layout in $layouts; do
        "$build/vorbex-mkimage" "$layout" "$scratch/$layout.d88"
        mkdir "$scratch/$layout"
        (cd "$scratch/$layout" && "$build/vorbex" "../$layout.d88" >../names 2>../errors) || {
            echo "vorbex fails on $layout:" >&2
            cat "$scratch/errors" >&2
            exit 1
        }
        (cd "$scratch" && sha256sum -- "$layout.d88" && sed "s|^|$layout/|" names |
            xargs -r -d '\n' sha256sum --)
        rm -rf "${scratch:?}/$layout" "$scratch/$layout.d88"
    done
} >"$root/tests/layout_outputs.sha256.new"
mv "$root/tests/layout_outputs.sha256.new" "$root/tests/layout_outputs.sha256"
echo "tests/layout_outputs.sha256: $(grep -vc "^#" "$root/tests/layout_outputs.sha256") digests for" \
    "$(wc -w <<<"$layouts") layouts"
