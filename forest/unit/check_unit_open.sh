#!/bin/bash
# The program's main job on damaged, read-only and contested copies of the
# 1998 Paradox sample unit: examples/unit.oil run by kavra
#  - ends with exit 1 and shows the real reason when the unit cannot be
#    opened (a save journal that cannot be put back, one that is a link, a
#    missing or damaged header table), never passing off an empty unit;
#  - reads tables the user may not write (no write permission; as nobody
#    too when run as root) as it reads a writable copy;
#  - run twice at once on a fresh copy, both programs open the unit.
#
#   check_unit_open.sh KAVRA SCRIPT DATA_ROOT WORK_DIR UNIT
set -u
kavra=$1 script=$2 root=$3 work=$4 unit=$5
rm -rf "$work" && mkdir -p "$work" && chmod 755 "$work"
export DENDRIX24_ROOT="$work/writable"
fail() { echo "FAIL: $*"; exit 1; }
fresh() { rm -rf "$work/$1" && cp -r "$root" "$work/$1" || fail "cannot copy $root"; echo "$work/$1/LHC98/$unit/data"; }
walk() { # walk ROOT OUT [as nobody]
  local runner=()
  [ -n "${3:-}" ] && runner=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  "${runner[@]}" "$kavra" --root "$1" -e 'JEDNOTKA:STRING = "LHC98/'"$unit"'/data"' -e "INCLUDE(\"$script\")" \
    -e 'VYPIS.ELEMENT.Value' >"$2.txt" 2>"$2.err"
}

# What a sound copy prints.
fresh good >/dev/null
walk "$work/good" "$work/good" || fail "the sound unit: kavra ended with $? (see $work/good.err)"
grep -q '^porost ' "$work/good.txt" || fail "the sound unit printed no stands"

# Units that cannot be opened: exit 1, the reason shown, no unit printed.
check_refused() { # NAME REASON
  walk "$work/$1" "$work/$1"
  rc=$?
  [ $rc = 1 ] || fail "$1: kavra ended with $rc, not 1"
  grep -q '^porost ' "$work/$1.txt" && fail "$1: stands were printed"
  cat "$work/$1.txt" "$work/$1.err" | grep -q -- "$2" || fail "$1: the reason \"$2\" was not shown"
}
d=$(fresh journal); mkdir "$d/.dxbatch" && printf '0\t1\tDREVINA.DB\nend\n' >"$d/.dxbatch/manifest"
check_refused journal "cannot be restored"
d=$(fresh linked); mkdir -p "$work/outside" && printf '0\t1\tDREVINA.DB\nend\n' >"$work/outside/manifest"
ln -s "$work/outside" "$d/.dxbatch"
check_refused linked "is a link"
[ -f "$work/outside/manifest" ] || fail "linked: the file the link led to was removed"
d=$(fresh noheader); rm "$d/LHC.DB"
check_refused noheader "does not exist"
d=$(fresh badheader); truncate -s 100 "$d/LHC.DB"
check_refused badheader "LHC.DB"

# Read-only tables: read as the writable copy is.
d=$(fresh readonly); chmod 444 "$d"/*.DB "$d"/*.PX
walk "$work/readonly" "$work/readonly" || fail "read-only tables: kavra ended with $? (see $work/readonly.err)"
diff "$work/good.txt" "$work/readonly.txt" >/dev/null || fail "read-only tables read otherwise: $(diff "$work/good.txt" "$work/readonly.txt" | head -5)"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null \
   && setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$kavra"; then
  d=$(fresh nobody); chown -R nobody "$work/nobody"; chmod 444 "$d"/*.DB "$d"/*.PX
  mkdir -p "$work/writable" && chown -R nobody "$work/writable"
  walk "$work/nobody" "$work/nobody" as-nobody || fail "read-only tables as nobody: kavra ended with $? (see $work/nobody.err)"
  diff "$work/good.txt" "$work/nobody.txt" >/dev/null || fail "read-only tables read otherwise as nobody"
fi

# Two programs opening one fresh unit at once.
for i in 1 2 3; do
  fresh race >/dev/null
  walk "$work/race" "$work/race-a" & a=$!
  walk "$work/race" "$work/race-b" & b=$!
  wait $a; ra=$?; wait $b; rb=$?
  [ $ra = 0 ] && [ $rb = 0 ] || fail "two at once (try $i): kavra ended with $ra and $rb (see $work/race-*.err)"
  grep -h 'nemuzu' "$work/race-a.err" "$work/race-b.err" && fail "two at once (try $i): a table could not be made"
  diff "$work/good.txt" "$work/race-a.txt" >/dev/null && diff "$work/good.txt" "$work/race-b.txt" >/dev/null \
    || fail "two at once (try $i): a program read otherwise"
done
echo "OK: refused with their reasons, read-only tables read, two at once open the unit"
