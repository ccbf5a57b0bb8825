# Sourced by scripts/run.sh and scripts/test.sh: how long each phase took
# and what the compiler cache gave, printed as the phases end, so that a
# log (CI's too) shows where a run's time went and whether the cache was
# used.
dx_phase_start=$SECONDS
dx_phase() {  # dx_phase NAME: the phase that just ended
    echo "== $1 took $((SECONDS - dx_phase_start)) s"
    dx_phase_start=$SECONDS
}
dx_cache_counts() {  # hits and misses of the compiler cache so far
    if command -v ccache >/dev/null 2>&1; then
        ccache --print-stats 2>/dev/null | awk '
            $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
            $1 == "cache_miss" { m += $2 }
            END { print h + 0, m + 0 }'
    else
        echo "0 0"
    fi
}
dx_cache_report() {  # dx_cache_report "HITS MISSES" (counts before the build)
    local before_h before_m now_h now_m h m
    read -r before_h before_m <<<"$1"
    read -r now_h now_m <<<"$(dx_cache_counts)"
    h=$((now_h - before_h)) m=$((now_m - before_m))
    if [ $((h + m)) -gt 0 ]; then
        echo "== compiler cache: $h hits, $m misses ($((100 * h / (h + m))) % hits)"
    else
        echo "== compiler cache: nothing compiled"
    fi
}
