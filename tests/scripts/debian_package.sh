#!/usr/bin/env bash
# The Debian package as a user gets it: cpack makes quorvista_VERSION_ARCH.deb of exactly
# what cmake --install installs, its dependencies name the package of every shared library
# its programs need, lintian finds no error, apt would install it with what it needs, and
# the programs unpacked from it run (the demo, the player, the window program).
#   debian_package.sh CPACK BUILD_DIR
set -u
cpack=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$("$build/quorvista" --version | awk '{print $2}')
package=$work/quorvista_${version}_$(dpkg --print-architecture).deb
(cd "$work" && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" > "$work/cpack.txt" 2>&1) ||
  fail "cpack: $(tail -3 "$work/cpack.txt")"
[ -f "$package" ] || { fail "no $package: $(ls "$work")"; exit 1; }

# Exactly what cmake --install puts under /usr.
DESTDIR=$work/installed cmake --install "$build" --prefix /usr > /dev/null 2>&1 || fail "cmake --install"
(cd "$work/installed" && find . ! -type d | sort) > "$work/installed.txt"
dpkg-deb -c "$package" | awk '{print $6}' | grep -v '/$' | sort > "$work/packaged.txt"
diff "$work/installed.txt" "$work/packaged.txt" > "$work/difference.txt" ||
  fail "the package does not hold what cmake --install installs: $(cat "$work/difference.txt")"
for file in usr/bin/quorvista usr/bin/quorvista-play usr/bin/quorvista-window usr/share/man/man1/quorvista.1.gz \
            usr/share/man/man1/quorvista-play.1.gz usr/share/doc/quorvista/PLAYER.SH.sample \
            usr/share/doc/quorvista/VORLANDA.CFG.sample usr/share/doc/quorvista/copyright; do
  grep -qx "./$file" "$work/packaged.txt" || fail "the package lacks $file"
done
if [ -f "$build/dos/QUORVIST.EXE" ]; then
  grep -qx ./usr/share/quorvista/QUORVIST.EXE "$work/packaged.txt" || fail "the package lacks the DOS build"
fi

# Every shared library a program needs comes from a package the package depends on.
dpkg-deb -x "$package" "$work/root"
depends=$(dpkg-deb -f "$package" Depends)
for program in "$work"/root/usr/bin/*; do
  for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    path=$(ldconfig -p | awk -v name="$library" '$1 == name && /x86-64|x86_64|AArch64|aarch64/ {print $NF; exit}')
    [ -n "$path" ] || path=$(ldconfig -p | awk -v name="$library" '$1 == name {print $NF; exit}')
    owner=$(dpkg -S "$path" 2> /dev/null || dpkg -S "$(realpath "$path")" 2> /dev/null)
    owner=${owner%%:*}
    [ -n "$owner" ] || { fail "$(basename "$program") needs $library, which no package holds here"; continue; }
    echo "$depends" | tr ',' '\n' | grep -q "^ *$owner\( \|$\)" ||
      fail "$(basename "$program") needs $library of $owner, which is not in Depends: $depends"
  done
done

lintian --fail-on error "$package" > "$work/lintian.txt" 2>&1 || fail "lintian: $(grep '^E:' "$work/lintian.txt")"

# apt would take it, with what it depends on.
apt-get install --simulate "$package" > "$work/apt.txt" 2>&1 || fail "apt-get install --simulate: $(tail -3 "$work/apt.txt")"

# The programs as unpacked: the demo made and run, a module rendered, the window program's
# version.
root=$work/root/usr/bin
"$root/quorvista" --demo "$work/demo" --ui headless --keys '\e' > "$work/demo.txt" 2>&1 ||
  fail "quorvista --demo: $(tail -3 "$work/demo.txt")"
module=$(find "$work/demo" -name '*.MOD' | head -1)
"$root/quorvista-play" --render "$work/module.wav" "$module" > /dev/null 2>&1 && [ -s "$work/module.wav" ] ||
  fail "quorvista-play --render $module"
"$root/quorvista-window" --version > /dev/null 2>&1 || fail "quorvista-window --version"

[ $failures -eq 0 ] && echo "the package holds what is installed, depends on what it needs, and runs" || exit 1
