# Sourced by scripts/screenshot and scripts/calibrate-demo, which run tactilon on a virtual X
# server of their own: $work is their temporary folder (holding the program's data files),
# $build the build folder, $program the program's process id once it runs, and alive() ends
# the script when the program has ended.

# Starts Xvfb with a screen of WIDTH x HEIGHT ($server) and exports its DISPLAY and
# XAUTHORITY. Xvfb picks a free display itself and writes its number to descriptor 3. It takes
# only clients that show its cookie, kept in $work, which only this user can read: without one
# any local user could connect, send the windows keys and read the screen.
start_x_server() {
    XAUTHORITY="$work/xauthority"
    export XAUTHORITY
    (umask 077 && : >"$XAUTHORITY")
    # An entry of any address and any display number (family ffff, both fields empty), since
    # the number is only known once the server runs.
    cookie_name=$(printf 'MIT-MAGIC-COOKIE-1' | od -An -tx1 | tr -d ' \n')
    echo "ffff 0000  0000  0012 $cookie_name 0010 $(mcookie)" | xauth -q -f "$XAUTHORITY" nmerge -
    Xvfb -displayfd 3 -auth "$XAUTHORITY" -screen 0 "${1}x${2}x24" -nolisten tcp \
        3>"$work/display" 2>"$work/xvfb.log" &
    server=$!
    while [ ! -s "$work/display" ]; do
        kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; exit 1; }
        sleep 0.1
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# Without a window manager both windows open at the top left, the tracking window (1024 x 768)
# over the front end's: moves it beside the other, to x = 1040.
move_tracking_window_aside() {
    moved=""
    while [ -z "$moved" ]; do
        alive
        for id in $(xdotool search --pid "$program" 2>/dev/null || true); do
            if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: 1024x768"; then
                xdotool windowmove "$id" 1040 0
                moved=$id
            fi
        done
        [ -n "$moved" ] || sleep 0.2
    done
}

# The program's TUIO goes to a listener of the script's own ($sink), not to the port in
# settings.xml: the demo's is 3333, where a TUIO client of another run (scripts/run's) may be
# listening, and frames of a second program there would restart its frame count. The
# listener is tactilon-touch-quality on a free port of the kernel's choice; that port, and
# 127.0.0.1, replace the destination in $work/settings.xml. Call before the program starts.
# Its output is of no use, so the script's clean-up ends it with SIGKILL: a SIGTERM that came
# before it had started (an early Ctrl-C) would be lost, and the clean-up would wait for ever.
start_tuio_sink() {
    # Made here: the listener's own redirection may come after the first look at it.
    : >"$work/sink.log"
    # It measures nothing that is kept, so it reads no data folder, whatever the caller's
    # TACTILON_DATA names.
    TACTILON_DATA="" "$build/tools/tactilon-touch-quality" --port 0 --truth "$work/sink-truth.csv" \
        >/dev/null 2>"$work/sink.log" &
    sink=$!
    port=""
    while [ -z "$port" ]; do
        if ! kill -0 "$sink" 2>/dev/null; then
            echo "scripts/${0##*/}: the TUIO listener did not start:" >&2
            cat "$work/sink.log" >&2
            exit 1
        fi
        port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/sink.log")
        [ -n "$port" ] || sleep 0.1
    done
    sed -i -e "s|<Port>[^<]*</Port>|<Port>$port</Port>|" -e "s|<IP>[^<]*</IP>|<IP>127.0.0.1</IP>|" \
        "$work/settings.xml"
    if ! grep -q "<Port>$port</Port>" "$work/settings.xml"; then
        echo "scripts/${0##*/}: settings.xml names no TUIO port to replace" >&2
        exit 1
    fi
}
