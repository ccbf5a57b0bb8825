# What the end-to-end runs of the desktop program share; sourced by them
# after they set dendrix, mkcatalogue, mksample, src (or data), work and
# unit:
#
#   e2e_root      makes the work folder afresh with a data root of its own
#                 ($work/root): the sample written afresh by mksample, the
#                 repository's data folder beside it, the unit registered
#                 in its catalogue; so nothing an earlier run or another
#                 test wrote into the build's sample shows
#   e2e_copy_root makes the work folder afresh with a copy of the build's
#                 data root $data ($work/root), as the README says to work
#                 on one: no settings of an earlier run, and a catalogue
#                 that names the auxiliary folders by the build's absolute
#                 paths registered again in the copy
#   e2e_run       runs the program on $work/steps.txt with the answers of
#                 $work/answers.txt under a virtual X server, its log in
#                 $work/log.txt; fails unless it ends well
#   fail TEXT     says what failed with the end of the log, ends the test
#   png ...       pngcheck.py on a picture (colours, edges, pixel, share)
#
# Skips the test (77) when xvfb-run is not installed.
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

fail() {
  echo "FAIL: $*"
  [ -f "$work/log.txt" ] && tail -n 30 "$work/log.txt"
  exit 1
}

png() { python3 "$e2e_dir/pngcheck.py" "$@"; }

e2e_root() {
  rm -rf "$work" && mkdir -p "$work"
  root="$work/root"
  "$mksample" --schema "$src/forest/storage/schema" --sources "$src/forest/storage/sample" --out "$root" \
    --template98 "$src/forest/storage/template98/tables.txt" \
    --template97 "$src/forest/storage/template97/tables.txt" \
    >"$work/mksample.txt" 2>&1 || fail "mksample: $(cat "$work/mksample.txt")"
  cp -r "$src/data/." "$root/" || fail "cannot copy $src/data"
  "$mkcatalogue" --root "$root" "LHC/$unit/data" >"$work/mkcatalogue.txt" 2>&1 \
    || fail "mkcatalogue: $(cat "$work/mkcatalogue.txt")"
  export DENDRIX24_ROOT="$root"
}

e2e_copy_root() {
  rm -rf "$work" && mkdir -p "$work"
  root="$work/root"
  [ -d "$data/LHC/$unit" ] || fail "no sample unit $unit in $data (build sample_catalogue)"
  cp -r "$data" "$root" || fail "cannot copy $data"
  # The settings of someone's earlier run in the build's root are not the
  # build's.
  rm -f "$root/dvx.ini"
  # A catalogue that names the auxiliary folders by their absolute paths
  # (the build's own) is registered again in the copy, so that nothing of
  # this run lands in another root.
  if grep -qs '^AdresarSpolecnychPomDat=/' "$root"/*.pom/identifi.ini; then
    rm -rf "$root"/*.pom "$root/adrPomu.txt" "$root/PolSezCel.Kvr"
    "$mkcatalogue" --root "$root" "LHC/$unit/data" >"$work/mkcatalogue.txt" 2>&1 \
      || fail "mkcatalogue: $(cat "$work/mkcatalogue.txt")"
  fi
  export DENDRIX24_ROOT="$root"
}

e2e_run() {
  # Leaks of the system libraries below Qt (loaded once, kept until exit).
  printf 'leak:libfontconfig.so\nleak:libdbus-1.so\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="suppressions=$work/lsan.supp"
  timeout 240 xvfb-run -a -s "-screen 0 1600x1000x24" "$dendrix" --root "$root" --drive "$work/steps.txt" \
    --answers "$work/answers.txt" --log "$work/log.txt" >"$work/out.txt" 2>&1
  local status=$?
  [ $status = 0 ] || fail "dendrix ended with $status"
}
