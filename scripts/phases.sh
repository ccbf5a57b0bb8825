# Sourced by scripts/run.sh and scripts/test.sh: how long each phase took
# and what the compiler cache gave, printed as the phases end, so that a
# log (CI's too) shows where a run's time went and whether the cache was
# used.
dx_phase_start=$SECONDS
dx_phase_cpu=0
dx_phase_sys=0
dx_phase_times=$(mktemp)
trap 'rm -f "$dx_phase_times"' EXIT
dx_cpu_seconds() {  # user + system time, and system time, of this shell's finished children
    # Not called in $(...): a subshell would count its own children only.
    times >"$dx_phase_times"
    read -r dx_cpu_now dx_sys_now < <(awk 'NR == 2 {
        t = 0
        for (i = 1; i <= 2; i++) {
            split($i, p, "m"); sub("s", "", p[2]); s[i] = p[1] * 60 + p[2]; t += s[i]
        }
        printf "%d %d\n", t, s[2] }' "$dx_phase_times")
}
dx_phase() {  # dx_phase NAME: the phase that just ended
    dx_cpu_seconds
    echo "== $1 took $((SECONDS - dx_phase_start)) s, CPU $((dx_cpu_now - dx_phase_cpu)) s" \
      "(system $((dx_sys_now - dx_phase_sys)) s)"
    dx_phase_start=$SECONDS
    dx_phase_cpu=$dx_cpu_now
    dx_phase_sys=$dx_sys_now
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
