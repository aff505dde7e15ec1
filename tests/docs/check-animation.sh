#!/bin/sh
# The README's animation is the film its record says: as many frames and as
# long, scene by scene summed (docs/linecircle-scenes.txt, written with the
# film by scripts/make-animation), and the README states the slowing and the
# durations the record has.
# Usage: check-animation.sh SOURCE_DIR
set -eu
source=$1
gif=$source/docs/linecircle.gif
record=$source/docs/linecircle-scenes.txt
readme=$source/README.md
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$gif" ] || fail "no $gif"
[ -f "$record" ] || fail "no $record"

# The record: scene, times slower, real ms, film frames, film hundredths.
want=$(awk '!/^#/ && NF == 5 { f += $4; d += $5; n++ } END { print n, f, d }' "$record")
scenes=${want%% *}
[ "$scenes" -ge 1 ] || fail "$record names no scene"
got=$(identify -format '%T\n' "$gif" | awk '{ f++; d += $1 } END { print f, d }')
[ "$got" = "${want#* }" ] ||
    fail "the film has $got (frames, hundredths of a second); its record says ${want#* }"
echo "docs/linecircle.gif: $got (frames, 1/100 s) in $scenes scenes, as recorded"

# scene_field NAME COLUMN: a column of the record's line for scene NAME.
scene_field() {
    awk -v s="$1" -v c="$2" '$1 == s { print $c }' "$record"
}
# What the README says of the ball's slowing and of the times the scenes took.
words="two three four five six seven eight nine ten"
slow=$(scene_field ball 2)
[ -n "$slow" ] || fail "the record has no ball scene"
if [ "$slow" -gt 1 ]; then
    word=$(echo "$words" | cut -d' ' -f$((slow - 1)))
    tr '\n' ' ' <"$readme" | grep -q "ball $word times slower" ||
        fail "the record shows the ball $slow times slower; the README does not say \"ball $word times slower\""
else
    ! grep -q "times slower" "$readme" || fail "the README says the film is slowed; the record does not"
fi
for scene in ball sweep; do
    seconds=$(scene_field "$scene" 3 | awk '{ printf "%.1f", $1 / 1000 }')
    label=$scene
    [ "$scene" != sweep ] || label="sweep clear"
    tr '\n' ' ' <"$readme" | grep -q "the $label took $seconds s" ||
        fail "the README should say the $label took $seconds s, as recorded"
done
echo "README: the ball $slow times slower; the ball and the sweep took what the record says"
