#!/usr/bin/env bash
# The core, compiled freestanding, may call nothing outside itself but the platform
# contract and the memory routines that every platform provides (the compiler's own memcpy, memset and
# memmove, and memchr and memcmp).
set -eu
combined=$(mktemp)
trap 'rm -f "$combined"' EXIT
ld -r -o "$combined" "$@"
bad=$(nm -u "$combined" | awk '{print $2}' | c++filt | grep -v -E '^(platform::|memcpy$|memset$|memmove$|memchr$|memcmp$)' | sort -u || true)
if [ -n "$bad" ]; then
  echo "the core uses symbols beyond the platform contract:"
  echo "$bad"
  exit 1
fi
echo "core objects call only the platform contract"
