#!/bin/sh
# The gallery in docs/ held to what the game draws today: make_gallery draws it once into a
# scratch folder under a virtual X server of its own, as `make gallery` does, and every
# picture must be the committed one byte for byte (the same Mesa draws the same bytes).
#   gallery_test.sh SOURCE MAKE_GALLERY
set -u
source=$1
make_gallery=$2

# The pictures are drawn under TMPDIR and removed however the script ends.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-gallery.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# make_gallery reads the game's pictures and level from the folder it starts in.
cd "$source" || exit 1
mkdir "$scratch/drawn"
if ! tests/with-xvfb.sh "$make_gallery" "$scratch/drawn" >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    fail "make_gallery did not draw the gallery"
    exit 1
fi

drawn=0
for picture in "$scratch/drawn"/*.png; do
    [ -f "$picture" ] || continue
    drawn=$((drawn + 1))
    name=$(basename "$picture")
    if [ ! -f "docs/$name" ]; then
        fail "docs/$name is missing: make_gallery draws it; run make gallery"
    elif ! cmp -s "$picture" "docs/$name"; then
        fail "docs/$name is not what make_gallery draws today: run make gallery"
    fi
done
[ $drawn -gt 0 ] || fail "make_gallery drew no picture"
# A picture make_gallery no longer draws would stay in the README unchecked.
for picture in docs/*.png; do
    [ -f "$picture" ] || continue
    [ -f "$scratch/drawn/$(basename "$picture")" ] ||
        fail "$picture is not drawn by make_gallery any more: remove it, or draw it there"
done

if [ $failures = 0 ]; then
    echo "ok: the $drawn pictures in docs/ are what make_gallery draws today"
fi
[ $failures = 0 ]
