# What the checks of the engine's window programs (e2e_engine.h) share;
# sourced after they set program and work:
#
#   engine_work MODEL WINDOW   makes the work folder afresh with run.oil,
#                              the map's script followed by the window's
#   engine_run ROOT            runs the program on the data root and
#                              run.oil under a virtual X server, its output
#                              in out.txt and err.txt; fails unless it ends
#                              well
#   engine_pictures NAME...    fails unless NAME.png was written for each;
#                              copies them to DX_PICTURES_DIR when set
#
# Skips the test (77) when xvfb-run is not installed.
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }

engine_work() {
  rm -rf "$work" && mkdir -p "$work"
  cat "$1" "$2" >"$work/run.oil"
}

engine_run() {
  # Leaks of the system libraries below Qt (loaded once, kept until exit).
  printf 'leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libxcb\nleak:libX11\n' >"$work/lsan.supp"
  export LSAN_OPTIONS="suppressions=$work/lsan.supp"
  unset QT_QPA_PLATFORM
  timeout 240 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" --root "$1" "$work/run.oil" "$work" \
    >"$work/out.txt" 2>"$work/err.txt"
  local status=$?
  cat "$work/out.txt"
  grep "FAIL: " "$work/err.txt"
  [ $status = 0 ] || { tail -n 20 "$work/err.txt"; echo "FAIL: the run ended with $status"; exit 1; }
}

engine_pictures() {
  local p
  for p in "$@"; do [ -s "$work/$p.png" ] || { echo "FAIL: no picture $p.png"; exit 1; }; done
  if [ -n "${DX_PICTURES_DIR:-}" ]; then
    mkdir -p "$DX_PICTURES_DIR"
    for p in "$@"; do cp "$work/$p.png" "$DX_PICTURES_DIR/"; done
  fi
}
