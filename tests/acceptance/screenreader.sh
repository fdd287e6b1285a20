#!/bin/sh
# Runs inside a private dbus-run-session: starts the accessibility bus, whose
# launcher names it on the X root window (the display must not reset when a
# client leaves, or the name goes with it and Qt registers before it reaches
# the bus), then the screen reader's side with korimo and its arguments.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
launcher=$!
tries=0
until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; do
  tries=$((tries + 1))
  [ "$tries" -gt 100 ] && { echo "pas de bus d'accessibilité"; kill "$launcher"; exit 1; }
  sleep 0.1
done
/usr/bin/python3 "$(dirname "$0")/screenreader.py" "$@"
status=$?
kill "$launcher" 2>/dev/null
exit $status
