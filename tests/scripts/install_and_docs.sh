#!/usr/bin/env bash
# What a user reads and installs agrees with what is built: cmake --install puts every file
# where the README says, the sample configuration is the README's, the manual page names
# every option of --help, docs/building.md names every package the install script installs, and
# CI runs the README's test command as it stands.
#   install_and_docs.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" > "$work/install.txt" 2>&1 || fail "cmake --install: $(tail -3 "$work/install.txt")"
prefix=$work/prefix
for program in bin/quorvista bin/quorvista-play share/doc/quorvista/PLAYER.SH.sample; do
  [ -x "$prefix/$program" ] || fail "not installed as a program: $program"
done
for file in share/man/man1/quorvista.1.gz share/man/man1/quorvista-play.1.gz share/doc/quorvista/VORLANDA.CFG.sample \
  share/applications/quorvista.desktop share/icons/hicolor/scalable/apps/quorvista.svg; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
# The desktop entry starts the window of the program installed beside it, with the icon beside it.
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/quorvista.desktop" || fail "the installed desktop entry is not valid"
fi
grep -q '^Exec=quorvista-window --ui window --or-demo$' "$prefix/share/applications/quorvista.desktop" ||
  fail "the desktop entry does not start the window on the configuration or the demo"
[ -x "$prefix/bin/quorvista-window" ] || fail "not installed as a program: bin/quorvista-window"
if [ -f "$build/dos/QUORVIST.EXE" ]; then
  cmp -s "$build/dos/QUORVIST.EXE" "$prefix/share/quorvista/QUORVIST.EXE" || fail "QUORVIST.EXE not in share/quorvista"
fi

# The sample configuration: CR LF line ends, and the README's line 2 for our own player,
# which the sample PLAYER.SH starts.
sample=$source_dir/sample/VORLANDA.CFG
[ "$(head -c 11 "$sample" | od -An -c | tr -s ' ')" = " P L A Y E R . S H \r \n" ] || fail "sample line 1 is not PLAYER.SH with CR LF"
line2=$(sed -n 2p "$sample" | tr -d '\r')
readme_line2=$(grep '^| quorvista-play' "$source_dir/README.md" | awk -F'|' '{print $4}' | sed 's/^ *//; s/ *$//')
[ "$readme_line2" = empty ] && [ -z "$line2" ] || fail "sample line 2 \"$line2\", README \"$readme_line2\""
grep -q '^exec quorvista-play "$@"$' "$source_dir/sample/PLAYER.SH" || fail "sample PLAYER.SH does not start quorvista-play"

# Every long option of --help in the manual page.
for option in $("$build/quorvista" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" "$source_dir/man/quorvista.1" || fail "manual page lacks $option"
done
for section in ENVIRONMENT FILES "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH $section\$" "$source_dir/man/quorvista.1" || fail "manual page lacks $section"
done
if command -v groff > /dev/null; then
  warnings=$(groff -man -ww -z "$source_dir/man/quorvista.1" 2>&1)
  [ -z "$warnings" ] || fail "manual page: $warnings"
fi

# The player's manual page: every option and key of its --help, its sections.
player_page=$source_dir/man/quorvista-play.1
for option in $("$build/quorvista-play" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  grep -q -- "$(echo "$option" | sed 's/-/\\\\-/g')" "$player_page" || fail "quorvista-play.1 lacks $option"
done
for key in Esc Space Left Right PgUp PgDn; do
  "$build/quorvista-play" --help | grep -q "$key" || fail "quorvista-play --help lacks the key $key"
  grep -q "$key" "$player_page" || fail "quorvista-play.1 lacks the key $key"
done
for section in OPTIONS KEYS ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO"; do
  grep -q "^\.SH $section\$" "$player_page" || fail "quorvista-play.1 lacks $section"
done
grep -q SDL_AUDIODRIVER "$player_page" || fail "quorvista-play.1 lacks SDL_AUDIODRIVER"
if command -v groff > /dev/null; then
  warnings=$(groff -man -ww -z "$player_page" 2>&1)
  [ -z "$warnings" ] || fail "quorvista-play.1: $warnings"
fi

# Every package the install script names, in docs/building.md.
script=$source_dir/tools/install-dependencies.sh
# (From the first list to the end of the second, over as many lines as they take.)
build_packages=()
test_packages=()
eval "$(awk '/^build_packages=\(/ { on = 1 } on { print } on && /^test_packages=/ { last = 1 } last && /\)/ { exit }' "$script")" ||
  fail "cannot read the package lists of $script"
[ ${#build_packages[@]} -gt 0 ] && [ ${#test_packages[@]} -gt 0 ] || fail "no package lists in $script"
for package in "${build_packages[@]}" "${test_packages[@]}"; do
  grep -q -- "\`$package\`" "$source_dir/docs/building.md" || fail "docs/building.md does not name the package $package"
done

# CI runs the README's test command exactly.
command=$(grep -A2 '^Build everything and run the tests:' "$source_dir/README.md" | sed -n 3p | sed 's/^    //')
[ -n "$command" ] && grep -qxF -- "$command" "$source_dir/.ci/run" || fail ".ci/run does not run the README's test command: $command"

[ $failures -eq 0 ] && echo "installed as the README says; manual page, README and CI agree" || exit 1
