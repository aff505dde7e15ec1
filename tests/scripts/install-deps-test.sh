#!/bin/sh
# scripts/install-deps against a fake dpkg-query and apt-get: which packages it
# takes for missing, and how it waits for another package manager's lock.
# Usage: install-deps-test.sh SOURCE_DIR
set -eu
script=$1/scripts/install-deps
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# dpkg-query -W -f=FORMAT PKG: the state of PKG from $work/states ("name abbrev" lines).
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/bin/sh
for pkg; do :; done
case "$*" in *'${db:Status-Abbrev}'*) ;; *) echo "unexpected format: $*" >&2; exit 2 ;; esac
state=$(awk -v p="$pkg" '$1 == p { print substr($0, length(p) + 2) }' "$FAKE_DIR/states")
[ -n "$state" ] || { echo "dpkg-query: no packages found matching $pkg" >&2; exit 1; }
printf '%s' "$state"
FAKE
# apt-get ARGS: logged; fails for the lock while $work/locked counts down.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_DIR/calls"
case "$*" in *--assume-no*)
    printf 'Need to get 12.5 MB of archives.\nAfter this operation, 48.0 MB of additional disk space will be used.\nAbort.\n'
    exit 1 ;;
esac
left=$(cat "$FAKE_DIR/locked")
if [ "$left" -gt 0 ]; then
    echo $((left - 1)) >"$FAKE_DIR/locked"
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt)" >&2
    exit 100
fi
FAKE
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/"*

failures=0
# check NAME STATES LOCKED WAIT EXPECT_STATUS EXPECT_CALLS EXPECT_OUTPUT
#   STATES: "pkg abbrev" lines, also the package list; LOCKED: how many apt-get
#   calls find the lock held; EXPECT_CALLS: the apt-get calls, ';' between them;
#   EXPECT_OUTPUT: a text stdout or stderr must hold (or empty).
check() {
    name=$1 states=$2 locked=$3 wait=$4 want_status=$5 want_calls=$6 want_err=$7
    printf '%s\n' "$states" >"$work/states"
    printf '%s\n' "$states" | awk '{ print $1 }' >"$work/list"
    echo "$locked" >"$work/locked"
    : >"$work/calls"
    status=0
    FAKE_DIR=$work PATH="$work/bin:$PATH" APT_LOCK_WAIT=$wait \
        sh "$script" "$work/list" >"$work/out" 2>"$work/err" || status=$?
    calls=$(sed 's/ -qq//g; s/ -y//; s/ --no-install-recommends//' "$work/calls" | paste -sd';' -)
    problem=""
    [ "$status" = "$want_status" ] || problem="exit status $status, expected $want_status"
    [ "$calls" = "$want_calls" ] || problem="$problem; apt-get calls '$calls', expected '$want_calls'"
    if [ -n "$want_err" ] && ! cat "$work/err" "$work/out" | grep -q "$want_err"; then
        problem="$problem; its output lacks '$want_err'"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL $name: $problem" >&2
        sed 's/^/  stderr: /' "$work/err" >&2
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
}

check "installed, or waiting only for triggers, counts as present" \
    "$(printf 'a ii \nb it \nc iW ')" 0 10 0 "" ""
check "not installed, config files only, half installed or unpacked are missing" \
    "$(printf 'a ii \nb un \nc rc \nd iH \ne iU \nf iF ')" 0 10 0 \
    "apt-get update;apt-get install --assume-no b c d e f;apt-get install b c d e f" \
    "install-deps: Need to get 12.5 MB of archives"
check "a package dpkg has never heard of is missing" \
    "$(printf 'a ii \nnew-one')" 0 10 0 \
    "apt-get update;apt-get install --assume-no new-one;apt-get install new-one" \
    "install-deps: After this operation, 48.0 MB of additional disk space will be used"
check "waits while another package manager holds the lock" \
    "$(printf 'a un ')" 2 30 0 \
    "apt-get update;apt-get update;apt-get update;apt-get install --assume-no a;apt-get install a" \
    "waiting for it"
check "gives up after the bound, saying so" \
    "$(printf 'a un ')" 1000 4 100 \
    "apt-get update;apt-get update;apt-get update" "gave up waiting"

[ "$failures" -eq 0 ] || exit 1
