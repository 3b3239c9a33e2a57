#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument, what building and running
# need; with --package, also what makes the Debian package; with --tests, also what the tests, the benchmarks and the fuzzing need; with --web,
# what the browser build (cmake --preset web) and its tests need beside the Linux build; with
# --cross-arm64, what the build for arm64 (cmake/aarch64-linux-gnu.cmake) and its test runs
# under qemu-user need, the arm64 libraries through multiarch.
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libncurses-dev libpng-dev libsdl2-dev libcdio-dev libiso9660-dev
                libopenmpt-dev libx11-dev libvterm-dev)
test_packages=(clang clang-format libgtest-dev libgmock-dev libbenchmark-dev tmux dosbox xvfb xdotool genisoimage time
               strace ripgrep x11-apps x11-utils openbox desktop-file-utils pulseaudio pulseaudio-utils python3 dpkg-dev file lintian)
package_packages=(dpkg-dev file)
web_packages=(emscripten nodejs dpkg-dev chromium genisoimage python3)
cross_packages=(g++-aarch64-linux-gnu qemu-user)
# libcdio-dev cannot sit beside the machine's own for another architecture: the build takes
# the machine's headers and these shared libraries (cmake/arm64-pkgconfig/).
cross_libraries=(libncurses-dev libpng-dev libopenmpt-dev libsdl2-dev libx11-dev libvterm-dev libgtest-dev libgmock-dev libcdio19
                 libiso9660-11)

case "${1:-}" in
  "") wanted=("${build_packages[@]}") ;;
  --package) wanted=("${build_packages[@]}" "${package_packages[@]}") ;;
  --tests) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
  --web) wanted=("${build_packages[@]}" "${web_packages[@]}") ;;
  --cross-arm64) wanted=("${build_packages[@]}" "${cross_packages[@]}" "${cross_libraries[@]/%/:arm64}") ;;
  *) echo "usage: $0 [--package | --tests | --web | --cross-arm64]" >&2; exit 2 ;;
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

if [ "${1:-}" = --cross-arm64 ] && ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  update_once
fi
install_missing "${wanted[@]}"

# Debian's npm is a package of its own; a node.js from elsewhere (NodeSource) brings its own
# npm and conflicts with Debian's.
if [ "${1:-}" = --web ] && ! command -v npm > /dev/null; then install_missing npm; fi

# The sanitizers and libFuzzer come in a runtime package of the clang release that is
# installed; older releases keep them in a package that clang already depends on.
if [ "${1:-}" = --tests ]; then
  runtime="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
  if ! installed "$runtime"; then
    update_once
    if apt-cache show "$runtime" > /dev/null 2>&1; then install_missing "$runtime"; fi
  fi
fi
