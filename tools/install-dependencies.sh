#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument, what building and running
# need; with --tests, also what the tests, the benchmarks and the fuzzing need.
set -euo pipefail

build_packages=(cmake ninja-build g++ lld pkg-config libncurses-dev libpng-dev libsdl2-dev libcdio-dev libiso9660-dev
                libopenmpt-dev libx11-dev libvterm-dev)
test_packages=(clang clang-format libgtest-dev libgmock-dev libbenchmark-dev tmux dosbox xvfb xdotool genisoimage time
               strace ripgrep x11-apps x11-utils openbox desktop-file-utils pulseaudio pulseaudio-utils python3)

case "${1:-}" in
  "") wanted=("${build_packages[@]}") ;;
  --tests) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
updated=no

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

update_once() {
  [ "$updated" = yes ] && return
  $sudo apt-get update
  updated=yes
}

install_missing() {
  local missing=() package
  for package in "$@"; do installed "$package" || missing+=("$package"); done
  [ ${#missing[@]} -eq 0 ] && return
  update_once
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

install_missing "${wanted[@]}"

# The sanitizers and libFuzzer come in a runtime package of the clang release that is
# installed; older releases keep them in a package that clang already depends on.
if [ "${1:-}" = --tests ]; then
  runtime="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  if ! installed "$runtime"; then
    update_once
    if apt-cache show "$runtime" > /dev/null 2>&1; then install_missing "$runtime"; fi
  fi
fi
