# A PulseAudio server of our own, for the player's test and benchmark: a null sink "heard"
# at 48 kHz in a private runtime folder, so that nothing of the user's sound setup is used
# or touched. Sourced:
#   start_private_pulseaudio FOLDER    (sets XDG_RUNTIME_DIR, HOME, pulse_pid; false on failure)
#   stop_private_pulseaudio
pulse_pid=

start_private_pulseaudio() {
  local folder=$1
  mkdir -p "$folder/runtime" "$folder/home"
  chmod 700 "$folder/runtime"
  export XDG_RUNTIME_DIR=$folder/runtime HOME=$folder/home XDG_CONFIG_HOME=$folder/home/.config
  unset PULSE_SERVER PULSE_SINK DBUS_SESSION_BUS_ADDRESS
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr --log-level=error \
    -L "module-null-sink sink_name=heard rate=48000 channels=2" -L module-native-protocol-unix \
    2> "$folder/pulseaudio.log" &
  pulse_pid=$!
  for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/pulse/native" ] && pactl info > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "the PulseAudio server did not start: $(cat "$folder/pulseaudio.log")" >&2
  return 1
}

stop_private_pulseaudio() {
  [ -n "$pulse_pid" ] || return 0
  kill "$pulse_pid" 2> /dev/null
  for _ in $(seq 50); do kill -0 "$pulse_pid" 2> /dev/null || break; sleep 0.1; done
  kill -9 "$pulse_pid" 2> /dev/null
  wait "$pulse_pid" 2> /dev/null
  pulse_pid=
}
