#!/usr/bin/env bash
# The README's screenshots, each from a scripted run in a real window under its own Xvfb, from one
# command:
#
#   scripts/screenshots.sh [OUT_DIR]    # default docs/screenshots
#
# start-screen.png  level 1 before the first swipe (docs/examples/first-drag.json at 2.8 s)
# gates.png         level 2's chain running through its juice gate (docs/examples/face-ending.json at 6 s)
# hazard-cut.png    level 6's sliding block cutting the chain (docs/examples/hazard-cut.json at 9.4 s)
# face-ending.png   the face eating the chain (face-ending.json at 24 s)
# win-screen.png    the win screen after it (face-ending.json at 33 s, past the interstitial)
#
# A screenshot run steps the game by the sim's fixed frame, so every run shows the same moment.
# Each run also puts the screen UI of its moment through the layout check (--check-layout:
# nothing outside the screen, no live controls on top of each other, every label fitting); a
# problem fails the run and the command. FROSTALOO names the game binary (default
# build/frostaloo). All five run at once; about 40 s of real time.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/screenshots}"
exe="${FROSTALOO:-build/frostaloo}"
mkdir -p "$out"
data="$(mktemp -d /tmp/frostaloo-shots-XXXXXX)"
trap 'rm -rf "$data"' EXIT

shot() {  # name, script, game seconds
  mkdir -p "$data/$1"
  scripts/on-private-x.sh "$exe" --script "docs/examples/$2" --data-dir "$data/$1" \
    --screenshot "$out/$1.png" --screenshot-at "$3" --check-layout >"$data/$1.log" 2>&1
}
names=(start-screen gates hazard-cut face-ending win-screen)
shot start-screen first-drag.json 2.8 & pids=($!)
shot gates face-ending.json 6 & pids+=($!)
shot hazard-cut hazard-cut.json 9.4 & pids+=($!)
shot face-ending face-ending.json 24 & pids+=($!)
shot win-screen face-ending.json 33 & pids+=($!)
status=0
for i in "${!names[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "${names[$i]}: the game or the layout check failed, see its log:"
    cat "$data/${names[$i]}.log"
    status=1
  fi
done
[ "$status" = 0 ] && for n in "${names[@]}"; do echo "$out/$n.png"; done
exit "$status"
