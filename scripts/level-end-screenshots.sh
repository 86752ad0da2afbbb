#!/usr/bin/env bash
# Screenshots of level 2's face ending and of the win screen after it, each in a real window
# under its own Xvfb, from one command:
#
#   scripts/level-end-screenshots.sh [OUT_DIR]    # default build/screenshots
#
# Plays docs/examples/face-ending.json (level 2, one drag) twice at once, with a fresh data folder
# each, and writes OUT_DIR/face-ending.png (game time 26 s: the face eating, in the middle of the
# screen) and OUT_DIR/win-screen.png (game time 32 s: the win screen after the interstitial).
# FROSTALOO names the game binary (default build/frostaloo). Takes about 35 s of real time.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/screenshots}"
exe="${FROSTALOO:-build/frostaloo}"
mkdir -p "$out"
data="$(mktemp -d /tmp/frostaloo-shots-XXXXXX)"
trap 'rm -rf "$data"' EXIT

shot() {  # name, game seconds
  mkdir -p "$data/$1"
  xvfb-run -a -s "-screen 0 1024x1280x24" "$exe" --script docs/examples/face-ending.json \
    --data-dir "$data/$1" --screenshot "$out/$1.png" --screenshot-at "$2" >"$data/$1.log" 2>&1
}
shot face-ending 26 & face=$!
shot win-screen 32 & win=$!
status=0
wait "$face" || { echo "face ending: the game failed, see its log:"; cat "$data/face-ending.log"; status=1; }
wait "$win" || { echo "win screen: the game failed, see its log:"; cat "$data/win-screen.log"; status=1; }
[ "$status" = 0 ] && echo "$out/face-ending.png $out/win-screen.png"
exit "$status"
