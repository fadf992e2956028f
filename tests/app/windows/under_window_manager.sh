#!/usr/bin/env bash
# Runs a window test program on a virtual X server with the openbox window manager,
# where a window's frame (title bar, border) and its placement are the window
# manager's, as on a desktop:
#
#   under_window_manager.sh PROGRAM [ARGUMENTS...]
#
# The program runs with QT_QPA_PLATFORM=xcb and GENERATOR_WINDOW_MANAGER=openbox
# (its tests that need a window manager run only then). Exit status: the
# program's; 77 (skipped) where Xvfb, openbox or xprop is missing
# (scripts/install-deps.sh installs them). Never waits a fixed time: it waits for
# the server (up to a minute) and the window manager (up to five minutes) to answer.
set -uo pipefail
missing=""
for tool in Xvfb openbox xprop; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "under_window_manager: skipped, missing:$missing (scripts/install-deps.sh installs them)"
  exit 77
fi
work="$(mktemp -d)"
xvfb_pid=""
wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display number nobody uses, and the server's own word that it is ready: with
# -displayfd it writes the number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
waited() { # waited SECONDS COMMAND...: runs COMMAND until it succeeds
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    kill -0 "$xvfb_pid" 2>/dev/null || return 1
    sleep 0.1
  done
}
if ! waited 60 test -s "$work/display"; then
  echo "under_window_manager: the virtual X server did not start"
  cat "$work/xvfb.log"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$work/display")"
# On a fresh machine the window manager's first start may build the font cache: it
# has minutes, and one that ended before it took the screen is started again.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wm_ready_or_gone() { wm_ready || ! kill -0 "$wm_pid" 2>/dev/null; }
for try in 1 2 3; do
  openbox --sm-disable >>"$work/openbox.log" 2>&1 &
  wm_pid=$!
  waited 300 wm_ready_or_gone
  wm_ready && break
  echo "under_window_manager: the window manager ended before it took the screen (try $try)"
done
if ! wm_ready; then
  echo "under_window_manager: the window manager did not start"
  cat "$work/openbox.log"
  exit 1
fi
export QT_QPA_PLATFORM=xcb
export GENERATOR_WINDOW_MANAGER=openbox
"$@"
