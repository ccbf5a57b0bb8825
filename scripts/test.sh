#!/bin/bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer into a folder of its own and runs every test
# there; a sanitizer report fails the test that caused it. The libraries
# are shared libraries there, so that the test programs do not each carry
# a copy of them (about 4 GB on disk instead of 25).
#
# The build folder is build-asan/, apart from the program's build/. The
# tests start what they need themselves: a PostgreSQL server of their own in
# build-asan/pg (CTest fixture PgServer, on a Unix socket only) and a
# virtual X server for the window test (xvfb-run). Each phase prints its
# time, and the build what the compiler cache gave.
set -e
cd "$(dirname "$0")/.."
. scripts/phases.sh
bash scripts/install-deps.sh
dx_phase "installing what is missing"
# The checkers the tests call are Debian's: python3 with the packages
# install-deps.sh installed (openpyxl, shapely, numpy), which another
# python3 first on the path (a version manager's shim, a virtual
# environment) may lack, and whose shim costs a second at every call.
export PATH="/usr/bin:$PATH"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDX_SANITIZE=ON -DDX_SHARED_LIBS=ON
dx_phase "configuring"
cache_before=$(dx_cache_counts)
cmake --build build-asan
dx_phase "building"
dx_cache_report "$cache_before"
# The freed memory AddressSanitizer holds back to catch a late use: 64 MB
# instead of 256. Recycling the larger quarantine touched fresh pages all
# the time (and pages shared with forked children), a third of the tests'
# time; a use within the last 64 MB freed is still caught. A new block is
# filled with garbage (so that a value read before it is written shows)
# for its first 256 bytes instead of 4 KB: every object's members are still
# covered, while the large buffers of texts, rows and pages, which are
# written before they are read, no longer cost up to a fifth of a test's time.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:quarantine_size_mb=64:max_malloc_fill_size=256"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
# ctest's own last lines tell the tests' time and the result.
rc=0
(cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600) || rc=$?
dx_phase "testing"
exit $rc
