# Shared by the tests that play from a disc image: sourced, not run.

# The collection of one module, ZOLVIK\AERODROM.MOD of the sample catalogue in $1, on a disc
# image: sets play (the program folder, its VORLANDA.CFG giving PLAYER.SH the arguments line
# $2), runtime (an empty XDG_RUNTIME_DIR of the test's own) and makes $work/disc.iso.
make_one_module_disc() {
  play=$work/play
  runtime=$work/runtime
  mkdir -p "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK" "$runtime"
  chmod 700 "$runtime"
  cp "$1/VORLANDA.DAT" "$play/"
  printf 'PLAYER.SH\r\n%s\r\n' "$2" > "$play/VORLANDA.CFG"
  printf 'module' > "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD"
  genisoimage -quiet -R -J -o "$work/disc.iso" "$play/disc" || { echo "FAIL: no image made"; exit 1; }
}
