#!/bin/sh
# Starts or stops a private PulseAudio server for the tests that play sound:
#   pulseaudio-fixture.sh start|stop DIR
# The server keeps its runtime files, state and socket (DIR/native) in DIR and
# plays into a null sink, so no sound card is needed. It never looks at, nor
# touches, a server the user may already have running: it has its own runtime
# directory, no D-Bus and no autospawn, and stop ends only the process whose
# id it wrote itself.
set -eu

action=${1:?start or stop}
dir=${2:?directory}
runtime="$dir/runtime"
socket="$dir/native"
pidfile="$runtime/pid"

export HOME="$dir"
export XDG_RUNTIME_DIR="$runtime"
export XDG_CONFIG_HOME="$dir/config"
export PULSE_RUNTIME_PATH="$runtime"
export PULSE_STATE_PATH="$dir/state"
# A session bus would let the new server clash with a running one over its
# well-known D-Bus names; without one it only warns.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/no-bus"
unset DISPLAY PULSE_SERVER PULSE_SINK

stop_server() {
    [ -f "$pidfile" ] || return 0
    pid=$(cat "$pidfile")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        tries=0
        while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 100 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        if kill -0 "$pid" 2>/dev/null; then
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    rm -f "$pidfile" "$socket"
}

case "$action" in
start)
    # A server left behind by an interrupted run in this same directory.
    stop_server
    mkdir -p "$runtime" "$dir/state" "$dir/config"
    chmod 700 "$runtime"
    rm -f "$socket"
    # As root pulseaudio warns that it is not meant to run as root, and works.
    pulseaudio --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 \
        --realtime=no --high-priority=no -n \
        --log-target="file:$dir/pulseaudio.log" \
        -L module-null-sink \
        -L "module-native-protocol-unix socket=$socket auth-anonymous=1"
    tries=0
    until pactl --server="unix:$socket" info >/dev/null 2>&1; do
        tries=$((tries + 1))
        if [ "$tries" -ge 100 ]; then
            echo "pulseaudio did not answer on $socket" >&2
            cat "$dir/pulseaudio.log" >&2 || true
            stop_server
            exit 1
        fi
        sleep 0.1
    done
    echo "pulseaudio $(cat "$pidfile") serving unix:$socket"
    ;;
stop)
    stop_server
    ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
