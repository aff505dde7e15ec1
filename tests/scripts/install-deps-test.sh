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
# apt-get ARGS: logged. Another package manager holds dpkg's lock for as many
# seconds as $work/locked says: like apt-get, the fake waits for it as long as
# -o DPkg::Lock::Timeout=N allows (none without), then fails for the lock.
# `update` takes the lists' lock instead, which apt-get does not wait for: held
# while $work/lists-locked holds 1.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_DIR/calls"
timeout=0
previous=""
for arg; do
    if [ "$previous" = -o ]; then
        case "$arg" in DPkg::Lock::Timeout=*) timeout=${arg#*=} ;; esac
    fi
    previous=$arg
done
case " $* " in *" update "*)
    if [ "$(cat "$FAKE_DIR/lists-locked")" = 1 ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
        echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
        exit 100
    fi
    exit 0 ;;
esac
left=$(cat "$FAKE_DIR/locked")
if [ "$left" -gt "$timeout" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt)" >&2
    exit 100
fi
echo 0 >"$FAKE_DIR/locked"
case "$*" in *--assume-no*)
    printf 'Need to get 12.5 MB of archives.\nAfter this operation, 48.0 MB of additional disk space will be used.\nAbort.\n'
    exit 1 ;;
esac
FAKE
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/"*

failures=0
# check NAME STATES LOCKED WAIT EXPECT_STATUS EXPECT_CALLS EXPECT_OUTPUT
#   STATES: "pkg abbrev" lines, also the package list; LOCKED: for how many
#   seconds another package manager holds dpkg's lock, "lists" for another
#   updating the package lists; WAIT: APT_LOCK_WAIT (empty:
#   unset); EXPECT_CALLS: the apt-get calls, ';' between them, L standing for
#   "-o DPkg::Lock::Timeout=";
#   EXPECT_OUTPUT: a text stdout or stderr must hold (or empty).
check() {
    name=$1 states=$2 locked=$3 wait=$4 want_status=$5 want_calls=$6 want_err=$7
    printf '%s\n' "$states" >"$work/states"
    printf '%s\n' "$states" | awk '{ print $1 }' >"$work/list"
    if [ "$locked" = lists ]; then
        echo 0 >"$work/locked" && echo 1 >"$work/lists-locked"
    else
        echo "$locked" >"$work/locked" && echo 0 >"$work/lists-locked"
    fi
    : >"$work/calls"
    status=0
    if [ -n "$wait" ]; then export APT_LOCK_WAIT="$wait"; else unset APT_LOCK_WAIT; fi
    FAKE_DIR=$work PATH="$work/bin:$PATH" sh "$script" "$work/list" >"$work/out" 2>"$work/err" ||
        status=$?
    calls=$(sed 's/ -qq//g; s/ -y//; s/ --no-install-recommends//; s/-o DPkg::Lock::Timeout=/L/' \
        "$work/calls" | paste -sd';' -)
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
    "apt-get L10 update;apt-get L10 install --assume-no b c d e f;apt-get L10 install b c d e f" \
    "install-deps: Need to get 12.5 MB of archives"
check "a package dpkg has never heard of is missing" \
    "$(printf 'a ii \nnew-one')" 0 10 0 \
    "apt-get L10 update;apt-get L10 install --assume-no new-one;apt-get L10 install new-one" \
    "install-deps: After this operation, 48.0 MB of additional disk space will be used"
check "apt-get waits while another package manager holds the lock" \
    "$(printf 'a un ')" 20 30 0 \
    "apt-get L30 update;apt-get L30 install --assume-no a;apt-get L30 install a" \
    "waiting at most 30s"
check "apt-get waits five minutes unless told otherwise" \
    "$(printf 'a un ')" 200 "" 0 \
    "apt-get L300 update;apt-get L300 install --assume-no a;apt-get L300 install a" ""
check "gives up after the bound, saying so" \
    "$(printf 'a un ')" 1000 4 100 \
    "apt-get L4 update;apt-get L4 install --assume-no a;apt-get L4 install a" \
    "gave up waiting for the package manager's lock after 4s"
check "another program updating the package lists: goes on with them" \
    "$(printf 'a un ')" lists 10 0 \
    "apt-get L10 update;apt-get L10 install --assume-no a;apt-get L10 install a" \
    "going on with them"

[ "$failures" -eq 0 ] || exit 1
