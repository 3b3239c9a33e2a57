# Shared by the benchmarks that play from the demo: sourced, not run.

# The demo collection in $work/demo, made by $build's generator, whose PLAYER.SH only marks
# that it ran: it touches $work/played.
make_demo_with_marking_player() {
  "$build/make_demo_collection" "$work/demo" > /dev/null
  printf 'PLAYER.SH\r\n-q\r\n' > "$work/demo/VORLANDA.CFG"
  printf '#!/bin/sh\ntouch "%s/played"\n' "$work" > "$work/demo/PLAYER.SH"
  chmod +x "$work/demo/PLAYER.SH"
}
