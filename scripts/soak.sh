#!/usr/bin/env bash
# The soak (docs/reliability.md): the bot plays LEVELS levels in one process and the run fails if
# anything the game holds grows. Its level folder is the shipped set with the two face and cake
# levels of tests/fixtures/soak-levels (03 and 04) after it as levels 25 and 26: no shipped level
# can be lost (only a thief fails a level, and only on a face level, and no shipped face level
# has one), so the soak needs one that can, to play fails and revives.
#
#   scripts/soak.sh BINARY LEVELS [REPORT_EVERY] [extra sim options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$1"; levels="$2"; every="${3:-500}"; shift $(( $# < 3 ? $# : 3 ))
dir="$(mktemp -d /tmp/frostaloo-soak-levels-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/bonus"
cp "$root"/assets/levels/*.json "$dir/"
cp "$root"/assets/levels/bonus/*.json "$dir/bonus/"
cp "$root/tests/fixtures/soak-levels/03-short-cake-wide.json" "$dir/25-soak-short-cake-wide.json"
cp "$root/tests/fixtures/soak-levels/04-thief-right.json" "$dir/26-soak-thief-right.json"
"$bin" sim --levels "$dir" --autoplay --levels-to-play "$levels" --soak --soak-report "$every" "$@"
