#!/bin/sh
# Runs a command under a fresh virtual X server (Xvfb, Mesa's software OpenGL),
# so the tests open the game's real window. The server stops with the command.
set -e
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$display_file"' EXIT INT TERM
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
