#!/usr/bin/env bash
# Installs the packages the build, the tests and the game need, and only those that are missing.
# Safe to run again and again: with everything present it does nothing and asks nothing.
# `install-deps.sh fuzz` adds clang and its libFuzzer runtime for `make fuzz`; the normal build
# never needs them.
set -euo pipefail

packages=(
  build-essential cmake pkg-config lld
  libbullet-dev libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libepoxy-dev libglm-dev
  nlohmann-json3-dev libsqlite3-dev libcli11-dev libfmt-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth xdotool
  libgl1-mesa-dri libglx-mesa0
)
if [[ ${1:-} == fuzz ]]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  if [[ "$status" != "install ok installed" ]]; then
    missing+=("$p")
  fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
