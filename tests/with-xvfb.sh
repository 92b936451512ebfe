#!/bin/sh
# Runs a command under a fresh virtual X server (Xvfb, Mesa's software OpenGL),
# so the tests open the game's real window. The server stops with the command.
set -e
# The display number comes back through a file under TMPDIR; it goes, and the server
# stops, however this script ends. The file goes first and a server that is gone already
# is no error: under `set -e` a failing command would end the trap before the rest ran.
# The server is waited for, so that no process of the run outlives it.
# A signal ends the script (its EXIT trap cleans up) instead of letting it carry on.
display_file=$(mktemp -t kelvane-display.XXXXXX)
server=
stop_server() {
    rm -f "$display_file"
    [ -n "$server" ] || return 0
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# -noreset: by default the server resets whenever its last client disconnects, and a
# connection made during the reset is refused; the game checks the display with one
# connection and opens its window with the next, so that reset failed whole test runs.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$display_file" 2>/dev/null &
server=$!
# Xvfb writes its display number once it accepts connections.
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$(cat "$display_file")"
export DISPLAY
export LIBGL_ALWAYS_SOFTWARE=1
"$@"
