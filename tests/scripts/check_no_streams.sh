#!/usr/bin/env bash
# The terminal program uses no C++ streams: their locale set-up would cost every start, and
# a script may start it once per search. Fails naming what it finds.
#   check_no_streams.sh PROGRAM
set -u
found=$(nm -C "$1" 2>/dev/null | grep -E 'std::locale|std::ios_base|std::basic_[io]stream|std::basic_[io]?fstream|std::basic_stringstream|std::basic_[io]stringstream' | sort -u)
[ -n "$(nm "$1" 2>/dev/null | head -1)" ] || { echo "FAIL: no symbols in $1"; exit 1; }
if [ -n "$found" ]; then
  echo "FAIL: $1 uses streams:"
  echo "$found" | head -n 10
  exit 1
fi
echo "no streams in $1"
