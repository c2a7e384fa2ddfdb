# Sourced by scripts/screenshot and scripts/calibrate-demo, which run tactilon on a virtual X
# server of their own: $work is their temporary folder, $program the program's process id once
# it runs, and alive() ends the script when the program has ended.

# Starts Xvfb with a screen of WIDTH x HEIGHT ($server) and exports its DISPLAY. Xvfb picks a
# free display itself and writes its number to descriptor 3.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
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
