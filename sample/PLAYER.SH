#!/bin/sh
# Starts the real player with the options and the module's path, as they came. The second
# after it ends leaves time to press Esc, which ends random play between two modules.
openmpt123 "$@"
code=$?
sleep 1
exit $code
