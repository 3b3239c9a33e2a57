#!/bin/bash
# Unpacks the Debian source package $1 into the folder $2 (made if missing; left alone when
# already unpacked). The source lines are made, for this run only, from the binary lines
# the system has, so that nothing is written outside $2's parent and no host is named.
set -euo pipefail
package=$1
destination=$2
[ -e "$destination/.unpacked" ] && exit 0
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvista-source.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/sources.list.d" "$work/lists/partial" "$work/download"
# apt fetches as its own user, who must be able to write there.
chmod 755 "$work"; chmod 777 "$work/lists/partial" "$work/download"
for list in /etc/apt/sources.list.d/*.sources; do
    [ -e "$list" ] && sed 's/^Types: deb$/Types: deb-src/' "$list" > "$work/sources.list.d/$(basename "$list")"
done
: > "$work/sources.list"
if [ -e /etc/apt/sources.list ]; then sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$work/sources.list"; fi
apt_options=(-o "Dir::Etc::SourceParts=$work/sources.list.d" -o "Dir::Etc::SourceList=$work/sources.list"
             -o "Dir::State::Lists=$work/lists" -o "Debug::NoLocking=1")
apt-get "${apt_options[@]}" -qq update
(cd "$work/download" && apt-get "${apt_options[@]}" -qq source --download-only "$package")
rm -rf "$destination"
dpkg-source --no-check -x "$work/download/"*.dsc "$work/unpacked" > /dev/null
mkdir -p "$(dirname "$destination")"
mv "$work/unpacked" "$destination"
touch "$destination/.unpacked"
