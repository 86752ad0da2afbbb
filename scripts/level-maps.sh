#!/usr/bin/env bash
# Draws the map of every shipped level into docs/levels/ with the path the bot's head took:
# each normal level played by `sim --autoplay` from fresh saved settings at its own level number
# (rewarded ads that never load, so no bonus offer), each bonus level as the one on offer on
# level 5. The head's position is snapshotted every quarter second and handed to `lint --path`.
#
#   scripts/level-maps.sh [build/frostaloo]
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${1:-build/frostaloo}"
out=docs/levels
tmp="$(mktemp -d /tmp/frostaloo-maps-XXXXXX)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

# A script with snapshots every quarter second from 3 s to 3 + $3 / 4 s, after the given saved
# values and ads.
snapshots() {
  local saved="$1" ads="$2" count="$3" steps="" i
  for i in $(seq 0 "$count"); do
    steps+="${steps:+,}{\"at\": $(awk "BEGIN{print 3 + $i * 0.25}"), \"snapshot\": \"p$(printf %03d "$i")\"}"
  done
  printf '{"saved": %s, "ads": %s, "steps": [%s]}\n' "$saved" "$ads" "$steps"
}

n=0
for file in assets/levels/[0-9]*.json; do
  n=$((n + 1))
  name="$(basename "$file" .json)"
  snapshots "{\"Level\": $n}" '{"rewarded": {"load": "fail"}}' 348 > "$tmp/script.json"
  "$exe" sim --autoplay --script "$tmp/script.json" --dump "$tmp/dump.json" --data-dir "$tmp/data-$n" > /dev/null
  "$exe" lint "$file" --map "$out/$name.png" --path "$tmp/dump.json" > /dev/null
done

for file in assets/levels/bonus/[0-9]*.json; do
  name="$(basename "$file" .json)"
  set_dir="$tmp/set-$name"
  mkdir -p "$set_dir/bonus"
  cp assets/levels/[0-9]*.json "$set_dir/"
  cp "$file" "$set_dir/bonus/"
  # Level 4 first, so a rewarded ad has loaded by the time level 5 offers the bonus level.
  snapshots '{"Level": 4}' '{}' 600 > "$tmp/script.json"
  "$exe" sim --autoplay --levels-to-play 2 --levels "$set_dir" --script "$tmp/script.json" --dump "$tmp/dump.json" \
    --data-dir "$tmp/data-$name" > /dev/null
  # Only the head's positions while the bonus level is on.
  python3 -c '
import json, sys
d = json.load(open(sys.argv[1]))
snaps = [d["snapshots"][k] for k in sorted(d["snapshots"])]
json.dump([[s["head"]["position"][0], s["head"]["position"][2]] for s in snaps
           if s["GameManager"] and s["GameManager"]["isBonusLevel"]], open(sys.argv[2], "w"))' "$tmp/dump.json" "$tmp/path.json"
  "$exe" lint "$set_dir/bonus/$(basename "$file")" --map "$out/bonus-$name.png" --path "$tmp/path.json" > /dev/null
done
echo "maps written to $out/"
