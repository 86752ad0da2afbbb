#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb picks a free display number itself and reports it
# on a pipe (-displayfd), so any number of these can start at once. `xvfb-run -a` guesses a free
# number from the lock files instead, and two started together can pick the same one; the loser
# fails to start, which made parallel display suites fail now and then.
#   scripts/on-private-x.sh [-s "SCREEN"] CMD [ARGS...]    (SCREEN default: 1024x1280x24)
set -uo pipefail
screen="1024x1280x24"
if [ "${1:-}" = "-s" ]; then screen="$2"; shift 2; fi
[ $# -gt 0 ] || { echo "usage: $0 [-s WxHxD] CMD [ARGS...]" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "$0: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2; exit 2; }

fifo="$(mktemp -u /tmp/frostaloo-x-XXXXXX)"
mkfifo "$fifo" || exit 2
exec 3<>"$fifo"
rm -f "$fifo"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
xpid=$!
trap 'kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null' EXIT
display=""
if ! read -r -t 20 display <&3 || [ -z "$display" ]; then
  echo "$0: Xvfb did not start" >&2
  exit 2
fi
exec 3<&-
DISPLAY=":$display" "$@"
