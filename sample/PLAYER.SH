#!/bin/sh
# Starts the player with the options and the module's path, as they came. Nothing may read
# the terminal after it: an Esc typed just after the player ends is random play's.
exec quorvista-play "$@"
