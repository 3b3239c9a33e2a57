#!/usr/bin/env bash
# Every C++ source follows .clang-format: a change that does not is named with its first
# differences, and `clang-format -i FILE` mends it.
#   check_format.sh SOURCE_DIR
set -u
cd "$1" || exit 1
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no sources found"; exit 1; }
unformatted=0
for file in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    echo "not formatted: $file"
    clang-format "$file" | diff "$file" - | head -n 8
    unformatted=$((unformatted + 1))
  fi
done
[ $unformatted -eq 0 ] || { echo "FAIL: $unformatted of ${#files[@]} files differ from .clang-format"; exit 1; }
echo "all ${#files[@]} sources follow .clang-format"
