#!/usr/bin/env bash
# Runs every fuzz target built in BUILD_DIR for SECONDS each, at most PARALLEL at once (each with
# FORK worker processes when FORK > 0: libFuzzer's -fork), and prints per target the executions,
# the rate and the findings. FUZZ_TARGETS="a b" runs only those. Each target starts from its seeds (the
# shipped assets, docs/examples and fuzz/seeds/<target>/) and keeps what it learns in
# BUILD_DIR/fuzz-runs/<target>/corpus, so later runs go on from there. A finding is written to
# BUILD_DIR/fuzz-runs/<target>/findings/; the exit status is 1 when there is one.
#
#   scripts/fuzz.sh build-fuzz 600 6      # what `make fuzz FUZZ_SECONDS=600` runs
#   FUZZ_TARGETS=fuzz_level_file scripts/fuzz.sh build-fuzz 600 1 6   # one target on six cores
set -uo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-fuzz}
seconds=${2:-10}
parallel=${3:-6}
fork=${4:-0}
runs=$build/fuzz-runs
targets=(fuzz_level_file fuzz_level_data fuzz_sim_script fuzz_input_map fuzz_remote_values
         fuzz_service_settings fuzz_settings_store fuzz_replay)
if [[ -n ${FUZZ_TARGETS:-} ]]; then read -r -a targets <<< "$FUZZ_TARGETS"; fi

seed() {
    local t=$1 d=$runs/$1/seeds
    rm -rf "$d"
    mkdir -p "$d"
    if compgen -G "fuzz/seeds/$t/*" > /dev/null; then cp fuzz/seeds/"$t"/* "$d"/; fi
    case $t in
        fuzz_level_file) cp assets/levels/*.json assets/levels/bonus/*.json "$d"/ ;;
        fuzz_level_data) cp assets/LevelJson/data.json "$d"/ ;;
        fuzz_sim_script) cp docs/examples/*.json "$d"/ ;;
        # The game's input map is compiled in; the target prints it.
        fuzz_input_map) FROSTALOO_FUZZ_PRINT_SEED=1 "$build/$t" > "$d"/movement.json ;;
        fuzz_remote_values) cp assets/config/remote.json "$d"/ ;;
        fuzz_service_settings)
            { printf '\0'; cat assets/config/services.json; } > "$d"/services
            { printf '\1'; cat assets/config/ads.json; } > "$d"/ads ;;
    esac
}

run() {
    local t=$1 dir=$runs/$1
    mkdir -p "$dir/corpus" "$dir/findings"
    seed "$t"
    local extra=()
    if (( fork > 0 )); then extra=(-fork="$fork"); fi
    "$build/$t" "$dir/corpus" "$dir/seeds" -dict="fuzz/dict/$t.dict" -max_total_time="$seconds" \
        -timeout=30 -rss_limit_mb=2048 -max_len=8192 -artifact_prefix="$dir/findings/" \
        -print_final_stats=1 -close_fd_mask=1 "${extra[@]}" > "$dir/log.txt" 2>&1
    echo $? > "$dir/status"
}

for t in "${targets[@]}"; do
    if [[ ! -x $build/$t ]]; then
        echo "fuzz: $build/$t is not built (make fuzz builds it)" >&2
        exit 2
    fi
done

running=0
for t in "${targets[@]}"; do
    if (( running >= parallel )); then
        wait -n
        running=$((running - 1))
    fi
    run "$t" &
    running=$((running + 1))
done
wait

status=0
printf '%-24s %14s %10s %9s\n' target executions exec/s findings
for t in "${targets[@]}"; do
    dir=$runs/$t
    if (( fork > 0 )); then
        # The fork driver reports "#executions: ... exec/s N ..." as it goes.
        last=$(grep -E '^#[0-9]+: cov' "$dir/log.txt" | tail -1)
        execs=$(grep -oE '^#[0-9]+' <<< "$last" | tr -d '#')
        rate=$(grep -oE 'exec/s [0-9]+' <<< "$last" | grep -oE '[0-9]+')
    else
        execs=$(grep -oE 'stat::number_of_executed_units:[[:space:]]*[0-9]+' "$dir/log.txt" | tail -1 | grep -oE '[0-9]+$')
        rate=$(grep -oE 'stat::average_exec_per_sec:[[:space:]]*[0-9]+' "$dir/log.txt" | tail -1 | grep -oE '[0-9]+$')
    fi
    findings=$(find "$dir/findings" -type f | wc -l)
    printf '%-24s %14s %10s %9s\n' "$t" "${execs:-?}" "${rate:-?}" "$findings"
    if (( findings > 0 )) || [[ $(cat "$dir/status") != 0 ]]; then
        status=1
        find "$dir/findings" -type f -printf '    %p\n'
        grep -m3 -E 'ERROR|SUMMARY|runtime error' "$dir/log.txt" | sed 's/^/    /'
    fi
done
exit $status
