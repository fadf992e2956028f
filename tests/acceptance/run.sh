#!/usr/bin/env bash
# Operator acceptance: starts the program the way the README says (scripts/run.sh)
# on the simulated PCI board under a virtual X server and drives it only with the
# mouse and the keyboard (xdotool), taking a screenshot of every step.
#
#   tests/acceptance/run.sh [SHOTS_FOLDER]
#
# SHOTS_FOLDER (default build/acceptance) receives NN-step.png for every step and
# sim-out/, the simulated board's play records and journal. The program's own
# files (build/app/generator.cfg and .sav) are set aside first and put back at
# the end, so the run starts from a first start and leaves the developer's
# settings as they were.
#
# The script never waits a fixed time: after every action it waits for the state
# that action leads to (a window shown or gone, a play record, a journal line, a
# text on the screen), with limits of tens of seconds, so that a busy machine only
# makes it slower. Every note carries the seconds since the start.
#
# Needs Xvfb, xdotool, ImageMagick (import), tesseract and python3 (see
# scripts/install-deps.sh). GENERATOR_PROGRAM=<program> starts that program instead
# of scripts/run.sh (with the registry of its build tree), for work on this script.
# Exit status 0 when every step passed; the last line says how many did.
set -uo pipefail
missing=""
for tool in Xvfb openbox xdotool xwininfo xprop import tesseract python3; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  echo "acceptance: skipped, missing:$missing (scripts/install-deps.sh installs them)"
  exit 77
fi
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
here="$top/tests/acceptance"
shots="${1:-$top/build/acceptance}"
shots="$(mkdir -p "$shots" && cd "$shots" && pwd)"
rm -f "$shots"/*.png
export KORD77_SIM_OUT="$shots/sim-out"
rm -rf "$KORD77_SIM_OUT"
mkdir -p "$KORD77_SIM_OUT"
unset QUORVEL_REGISTRY WAYLAND_DISPLAY QT_QPA_PLATFORM
log="$shots/program.log"
: >"$log"

passed=0
failed=0
shot_number=0
program_pid=""
xvfb_pid=""
wm_pid=""

# Limits, in seconds, for a state that follows an action (a window, a record, a
# text) and for the program's start (scripts/run.sh may build first).
limit=60
start_limit=600

# Notes go to the error stream: helpers whose output is captured may note too.
note() { echo "acceptance: [$(printf '%3d' "$SECONDS")s] $*" >&2; }
pass() {
  passed=$((passed + 1))
  note "PASS $*"
}
fail() {
  failed=$((failed + 1))
  note "FAIL $*"
}

shot() { # shot NAME: the whole virtual screen
  shot_number=$((shot_number + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$shot_number" "$1")
  import -window root "$file" 2>/dev/null || note "no screenshot $file"
}

# --- Waiting for a state ---------------------------------------------------------------
# wait_for SECONDS COMMAND...: runs COMMAND (in this shell, so that it may set
# variables) until it succeeds; false, with a note, when SECONDS passed first.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" && return 0
    if [ "$SECONDS" -ge "$end" ]; then
      note "waited in vain for: $*"
      return 1
    fi
    sleep 0.2
  done
}
# wait_output SECONDS COMMAND...: prints the first non-empty output of COMMAND.
wait_output() {
  local end=$((SECONDS + $1)) out
  shift
  while :; do
    out=$("$@") && [ -n "$out" ] && {
      echo "$out"
      return 0
    }
    if [ "$SECONDS" -ge "$end" ]; then
      note "waited in vain for: $*"
      return 1
    fi
    sleep 0.2
  done
}

# --- The program's files, set aside and restored ---------------------------------
if [ -n "${GENERATOR_PROGRAM:-}" ]; then
  config_folder="$(dirname "$GENERATOR_PROGRAM")"
else
  config_folder="$top/build/app"
fi
saved_files="$shots/saved-program-files"
rm -rf "$saved_files"
mkdir -p "$saved_files" "$config_folder"
for name in generator.cfg generator.sav; do
  [ -e "$config_folder/$name" ] && mv "$config_folder/$name" "$saved_files/"
done

cleanup() {
  declare -F stop_program >/dev/null && stop_program
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  for name in generator.cfg generator.sav; do
    rm -f "$config_folder/$name"
    [ -e "$saved_files/$name" ] && mv "$saved_files/$name" "$config_folder/"
  done
  rmdir "$saved_files" 2>/dev/null
}
trap cleanup EXIT

# --- The virtual screen ------------------------------------------------------------
# A display number nobody uses, from the server itself: with -displayfd it writes
# the number once it accepts clients.
rm -f "$shots/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$shots/display" >"$shots/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! wait_for "$limit" test -s "$shots/display"; then
  fail "the virtual X server did not start (log: $shots/xvfb.log)"
  exit 1
fi
export DISPLAY=":$(head -n 1 "$shots/display")"
if ! wait_for "$limit" eval 'xdotool getmouselocation >/dev/null 2>&1'; then
  fail "the virtual X server $DISPLAY did not start (log: $shots/xvfb.log)"
  exit 1
fi
# A window manager, as on a desktop: frames, placement, focus and Alt+F4. It
# announces itself on the root window once it has taken the screen over.
# On a fresh machine its first start may build the font cache, so it has the
# program's start limit; one that exited at once is started again.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wm_ready_or_gone() { wm_ready || ! kill -0 "$wm_pid" 2>/dev/null; }
: >"$shots/openbox.log"
for wm_try in 1 2 3; do
  openbox --sm-disable >>"$shots/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for "$start_limit" wm_ready_or_gone
  wm_ready && break
  note "the window manager ended before it took the screen (try $wm_try)"
done
if ! wm_ready; then
  fail "the window manager did not start; its log:"
  sed 's/^/  openbox: /' "$shots/openbox.log" >&2
  exit 1
fi

# --- Windows and input ---------------------------------------------------------------
# Top-level windows of the program that are shown, by title (Qt adds
# " — Signal generator", the application's display name, to every title).
window_id() { # window_id TITLES_REGEX -> id of the first shown window whose title matches
  xdotool search --all --onlyvisible --pid "$program_pid" --name "^($1)( — .*)?$" 2>/dev/null |
    head -n 1
}
title_of() { xdotool getwindowname "$1" | sed 's/ — .*//'; }
wait_window() { # wait_window TITLE_REGEX [SECONDS]: prints the id, empty when none came
  wait_output "${2:-$limit}" window_id "$1"
}
shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
gone() { ! shown "$1"; }
wait_gone() { wait_for "$limit" gone "$1"; } # wait_gone ID: hidden or destroyed
# An open menu or list of the program: a shown window that the window manager does
# not frame (override-redirect), other than a tooltip.
popup_id() {
  local id
  for id in $(xdotool search --all --onlyvisible --pid "$program_pid" '' 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q TOOLTIP && continue
    echo "$id"
    return 0
  done
  return 1
}
no_popup() { ! popup_id >/dev/null; }

# Place of a window's client area on the screen (inside the window manager's frame).
geometry() { # geometry ID -> "X Y WIDTH HEIGHT"
  # xwininfo, not xdotool getwindowgeometry: the latter counts the frame twice.
  xwininfo -id "$1" | awk -F: '/Absolute upper-left X/{x=$2} /Absolute upper-left Y/{y=$2}
    /Width/{w=$2} /Height/{h=$2} END{print x+0, y+0, w+0, h+0}'
}
origin() { # origin ID -> "X Y"
  local x y w h
  read -r x y w h < <(geometry "$1")
  echo "$x $y"
}
# A window is drawn and settled when it is not one plain colour and shows the same
# picture at the same place twice in a row.
picture() { # picture ID -> "X Y W H COLOURS SIGNATURE"
  local x y w h
  read -r x y w h < <(geometry "$1")
  [ "$w" -gt 0 ] || return 1
  echo "$x $y $w $h $(import -window root -crop "${w}x${h}+$x+$y" +repage -format '%k %#' info: 2>/dev/null)"
}
settled() {
  local now colours
  now=$(picture "$1") || return 1
  colours=$(cut -d' ' -f5 <<<"$now")
  [ "$now" = "${last_picture:-}" ] && [ "${colours:-0}" -gt 2 ] && return 0
  last_picture=$now
  return 1
}
wait_settled() { # wait_settled ID: before a screenshot or a click at a place in it
  last_picture=""
  wait_for "$limit" settled "$1"
}
# The pointer moved to DX,DY of a window that follows it (the preview's cursor),
# and the window drawn anew for that place.
changed() { [ "$(picture "$1")" != "$2" ]; }
hover() { # hover ID DX DY
  local x y before
  before=$(picture "$1")
  read -r x y < <(origin "$1")
  move_pointer $((x + $2)) $((y + $3))
  wait_for "$limit" changed "$1" "$before"
  wait_settled "$1"
}

# The pointer moved to a point of the screen, waited for until the X server has it
# there (not xdotool's --sync: that waits for a move, in vain when the pointer is
# already at the point).
pointer_at() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1,2)" = "x:$1 y:$2" ]; }
move_pointer() { # move_pointer X Y
  pointer_at "$1" "$2" && return 0
  xdotool mousemove "$1" "$2"
  wait_for "$limit" pointer_at "$1" "$2"
}
click() { # click ID DX DY [BUTTON]: click at the point DX,DY of the window
  local x y
  read -r x y < <(origin "$1")
  move_pointer $((x + $2)) $((y + $3))
  xdotool click "${4:-1}"
}
# The keyboard focus, given by the window manager's rules or by the script; keys
# go where it is when the X server takes them.
has_focus() {
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
  xdotool windowfocus "$1" 2>/dev/null
  return 1
}
keys() { # keys ID KEY...: give the window the focus, then press the keys
  wait_for "$limit" has_focus "$1"
  xdotool key --delay 150 "${@:2}"
}

start_program() {
  if [ -n "${GENERATOR_PROGRAM:-}" ]; then
    # For work on this script: a program built elsewhere, started directly.
    "$GENERATOR_PROGRAM" >>"$log" 2>&1 &
  else
    # scripts/run.sh installs what is missing, builds, and then execs the program
    # on the simulated PCI board (with DISPLAY set, on that display): its process
    # id becomes the program's.
    bash "$top/scripts/run.sh" >>"$log" 2>&1 &
  fi
  program_pid=$!
  disown "$program_pid" 2>/dev/null # no job notice when it is killed
}
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }
stop_program() {
  [ -n "$program_pid" ] || return 0
  kill -TERM "$program_pid" 2>/dev/null
  wait_for 10 program_ended
  kill -KILL "$program_pid" 2>/dev/null
  program_pid=""
}

latest_record() {
  ls "$KORD77_SIM_OUT"/record-*.txt 2>/dev/null | sort | tail -n 1
}
# The board's journal: one line per driver call, each written when the call ends.
journal_lines() { { wc -l <"$KORD77_SIM_OUT/journal.txt"; } 2>/dev/null || echo 0; }
journal_since() { tail -n +"$(($1 + 1))" "$KORD77_SIM_OUT/journal.txt" 2>/dev/null; }
journal_has() { journal_since "$1" | grep -q "$2"; } # journal_has LINE_MARK REGEX
wait_journal() { # wait_journal LINE_MARK REGEX: a matching call after the mark
  wait_for "$limit" journal_has "$1" "$2"
}

# Text shown in a rectangle of a window, read from a screenshot (tesseract). The
# labels are small, so the crop is scaled up first.
read_text() { # read_text ID X Y W H
  local x y file="$shots/.ocr.png"
  read -r x y < <(origin "$1")
  import -window root -crop "${4}x${5}+$((x + $2))+$((y + $3))" +repage -resize 400% \
    -colorspace Gray "$file" 2>/dev/null
  tesseract "$file" - --psm 7 2>/dev/null | tr -d '\f' | head -n 1
}

# A menu of the main window: its title is clicked at TITLE_X on the menu bar; once
# the menu is open, the item in row ITEM_ROW (1 = first) below it; then the menu
# closes. False when the menu did not open or did not close.
menu() { # menu ID TITLE_X ITEM_ROW
  click "$1" "$2" 9
  if ! wait_for "$limit" popup_id >/dev/null; then
    note "the menu at $2 did not open"
    return 1
  fi
  click "$1" $(($2 + 15)) $((28 + 22 * ($3 - 1)))
  wait_for "$limit" no_popup || {
    note "the menu at $2 did not close"
    return 1
  }
}
# A menu item that opens a window: the whole menu action again when the window
# does not come (a click the program lost), up to three times.
menu_window() { # menu_window ID TITLE_X ITEM_ROW TITLE_REGEX: prints the window's id
  local attempt id
  for attempt in 1 2 3; do
    if menu "$1" "$2" "$3" && id=$(wait_window "$4"); then
      echo "$id"
      return 0
    fi
    note "menu at $2, item $3: no window '$4' (attempt $attempt)"
    popup_id >/dev/null && xdotool key Escape # a menu left open
    wait_for "$limit" no_popup
  done
  return 1
}

# Main window layout: the menu bar takes the top; the controls sit below it at the
# positions of the window's form.
menu_height=18
main_click() { click "$main" "$1" $(($2 + menu_height)); } # main_click FORM_X FORM_Y
main_text() { read_text "$main" "$1" $(($2 + menu_height)) "$3" "$4"; }

# The last number in a text, as a plain decimal in base units: "1.00000 kHz" ->
# 1000, "-999.75 mV / 999.755 mV" -> 0.999755.
to_base_units() {
  python3 -c '
import re, sys
text = sys.argv[1].replace(",", ".")
found = re.findall(r"(-?\d+(?:\.\d+)?)\s*([a-zA-Zµμмк]*)", text)
if not found:
    sys.exit(1)
number, unit = found[-1]
prefix = {"k": 1e3, "к": 1e3, "M": 1e6, "m": 1e-3, "м": 1e-3, "µ": 1e-6, "μ": 1e-6, "u": 1e-6}
scale = prefix.get(unit[0], 1) if len(unit) > 1 else 1
print(float(number) * scale)' "$1"
}
near() { # near VALUE EXPECTED RELATIVE_TOLERANCE
  python3 -c 'import sys; v, e, t = map(float, sys.argv[1:]); sys.exit(0 if abs(v - e) <= t * abs(e) else 1)' "$@"
}
# Values the main window shows in its left column (the values set).
shown_amplitude() { to_base_units "$(main_text 104 32 84 16)" || echo 0; }
shown_frequency() { to_base_units "$(main_text 104 49 84 16)" || echo 0; }
shows() { # shows shown_frequency 1000: the value read is left in `reading`
  reading=$("$1")
  near "$reading" "$2" 0.001
}
# The Start button's face, right of its icon: "Start" while the board is idle,
# "Stop" while it plays.
start_face() { main_text 214 6 48 18; }
face_is() { [[ "$(start_face)" == *"$1"* ]]; }

# The signal list of the main window: opened with the mouse, the item chosen with
# the keyboard once the list is open (the open list lines up its current item
# with the box, so item positions vary); then the list closes.
choose_signal() { # choose_signal ITEM [SHOT_NAME]
  local attempt
  for attempt in 1 2 3; do
    main_click 94 15
    wait_for "$limit" popup_id >/dev/null && break
    note "the signal list did not open (attempt $attempt)"
  done
  [ -n "${2:-}" ] && shot "$2"
  xdotool key Home
  for _ in $(seq 1 "$1"); do xdotool key Down; done
  xdotool key Return
  wait_for "$limit" no_popup || note "the signal list did not close"
}

# =================================================================================
note "screenshots and board records in $shots"
start_program
main=$(wait_window 'Генератор|Generator' "$start_limit")
if [ -z "$main" ]; then
  fail "the program did not show its main window (log: $log)"
  echo "$passed passed, $failed failed"
  exit 1
fi
wait_settled "$main"
shot start

# --- 1. English chosen in the options window; the captions change ------------------
english_titles() {
  title=$(title_of "$main")
  options_title=$(title_of "$options")
  [ "$title" = Generator ] && [ "$options_title" = Settings ]
}
step1() {
  # Settings (third menu, Russian "Настройки") / Interface (fourth item).
  local options title options_title
  options=$(menu_window "$main" 123 4 'Настройки|Settings')
  if [ -z "$options" ]; then
    fail "1: Settings / Interface did not open the options window"
    shot options-missing
    return
  fi
  wait_settled "$options"
  shot options-russian
  # ListBox2, row 1 "English": the list sits at 8,28 in the tab page, below the tabs.
  click "$options" 40 80
  wait_for "$limit" english_titles
  wait_settled "$options"
  shot options-english
  if english_titles; then
    pass "1: English chosen: main window '$title', options window '$options_title'"
  else
    fail "1: captions after choosing English: main '$title', options '$options_title'"
  fi
  # Close the options window as an operator does: Alt+F4.
  keys "$options" alt+F4
  wait_gone "$options"
}
step1
# Menu titles on the menu bar in English from here on.
file_menu_x=20
view_menu_x=48

# --- 2. Sine, 1 kHz typed, 1 V with the on-screen keyboard, Start ---------------------
# The realised values (right column), read until they match the record or the
# limit passes.
realised_match() {
  realised_amplitude=$(main_text 196 32 144 16)
  realised_frequency=$(main_text 196 49 144 16)
  near "$(to_base_units "$realised_frequency" || echo 0)" "$frequency" 0.001 &&
    near "$(to_base_units "$realised_amplitude" || echo 0)" "$amplitude" 0.01
}
realised_amplitude_is_1V() { near "$(to_base_units "$(main_text 196 32 144 16)" || echo 0)" 1 0.01; }
new_record() { [ "$(latest_record)" != "$1" ]; } # new_record PREVIOUS

step2() {
  choose_signal 1 signal-list # the sine
  # Frequency: choose it, go to the exponent box (left of Num1) and type 3, then the
  # digits 0 0 1 0 0: 001.00 x 10^3 Hz.
  main_click 12 57
  keys "$main" Left 3 0 0 1 0 0
  wait_for "$limit" shows shown_frequency 1000
  shot frequency-typed
  # Amplitude with the on-screen keyboard: View / Keyboard, then the volt key and
  # the digits 0 0 1 0 0: 001.00 V.
  main_click 12 40
  local keyboard
  keyboard=$(menu_window "$main" "$view_menu_x" 1 'Клавиатура|Keyboard')
  if [ -z "$keyboard" ]; then
    fail "2: View / Keyboard did not open the on-screen keyboard"
    shot keyboard-missing
    return
  fi
  wait_settled "$keyboard"
  local key
  click "$keyboard" 110 151 # the base unit key (V)
  for key in "24 118" "24 118" "24 85" "24 118" "24 118"; do
    click "$keyboard" $key # 0 0 1 0 0
  done
  # The entry shows in the realised amplitude beside the keyboard; the clicks are
  # taken in order, so the window that shows 1 V has taken the digits before it.
  wait_for "$limit" realised_amplitude_is_1V
  shot amplitude-keyboard
  keys "$keyboard" alt+F4 # out of the way of the main window
  wait_gone "$keyboard"
  local before
  before=$(latest_record)
  main_click 226 15 # Start
  wait_for "$limit" new_record "$before"
  wait_for "$limit" face_is Stop
  shot started
  local record measured frequency amplitude shape realised_frequency realised_amplitude
  record=$(latest_record)
  if [ -z "$record" ] || [ "$record" = "$before" ]; then
    fail "2: Start gave no play record in $KORD77_SIM_OUT"
    return
  fi
  # A first start: the load is the default 50 ohms.
  measured=$(python3 "$here/measure_record.py" "$record" 50)
  frequency=$(sed -n 's/.*frequency=\([^ ]*\).*/\1/p' <<<"$measured")
  amplitude=$(sed -n 's/.*amplitude=\([^ ]*\).*/\1/p' <<<"$measured")
  shape=$(sed -n 's/.*shape=\([^ ]*\).*/\1/p' <<<"$measured")
  # shape 2/pi = 0.6366 for a sine (0.5 for a saw or triangle, 1 for a meander).
  if near "$frequency" 1000 0.001 && near "$amplitude" 1 0.01 && near "$shape" 0.6366 0.01; then
    pass "2: the board plays a sine of $frequency Hz, $amplitude V ($(basename "$record"))"
  else
    fail "2: the board plays $measured, not a 1 kHz, 1 V sine ($(basename "$record"))"
  fi
  if wait_for "$limit" realised_match; then
    pass "2: the realised values on screen: '$realised_amplitude', '$realised_frequency'"
  else
    fail "2: the realised values on screen read '$realised_amplitude', '$realised_frequency'"
  fi
}
step2

# --- 3. A 16-bit data file: File / Load, accepted, a block chosen in the preview --------
data_file="$shots/samples.dat"
# 4000 samples of a seeded sequence: only the right block fits the played codes.
python3 -c '
import struct, sys
x, out = 12345, []
for _ in range(4000):
    x = (1103515245 * x + 12345) % 2**31
    out.append((x >> 12) % 16001 - 8000)
open(sys.argv[1], "wb").write(struct.pack("<%dh" % len(out), *out))' "$data_file"

# The block start and size in the main window, read until two readings agree.
read_block() {
  local now
  now="$(main_text 104 66 84 16 | tr -cd '0-9') $(main_text 104 83 84 16 | tr -cd '0-9')"
  [ "$now" = "${block:-}" ] && [[ "$now" =~ ^[0-9]+\ [0-9]+$ ]] && return 0
  block=$now
  return 1
}
block_changed() { # block_changed FIELD(1 start, 2 size) FROM
  block=""
  wait_for "$limit" read_block
  [ "$(cut -d' ' -f"$1" <<<"$block")" != "$2" ]
}

step3() {
  local dialog settings preview
  dialog=$(menu_window "$main" "$file_menu_x" 1 'Signal generator') # File / Load
  if [ -z "$dialog" ]; then
    fail "3: File / Load showed no file dialog"
    shot file-dialog-missing
    return
  fi
  wait_settled "$dialog"
  shot file-dialog
  wait_for "$limit" has_focus "$dialog"
  xdotool type --delay 20 "$data_file"
  xdotool key Return
  settings=$(wait_window 'File settings|Настройки файла')
  # The list of completions that may open under the name takes a Return for itself.
  if [ -z "$settings" ] && shown "$dialog"; then
    keys "$dialog" Return
    settings=$(wait_window 'File settings|Настройки файла')
  fi
  if [ -z "$settings" ]; then
    fail "3: the file settings window did not open for $data_file"
    shot file-settings-missing
    return
  fi
  wait_settled "$settings"
  shot file-settings
  click "$settings" 67 137 # Accept (16-bit data, signed)
  preview=$(wait_window 'View|Preview|Просмотр')
  if [ -z "$preview" ]; then
    fail "3: no preview after the file was accepted"
    shot preview-missing
    return
  fi
  wait_settled "$preview"
  # The block: left click sets its start, right click its end, on the graph, at the
  # sample the graph's cursor shows: the pointer is moved there first and the click
  # comes once the graph has drawn the cursor at that place. Each click is waited
  # for in the main window.
  local block="" first
  wait_for "$limit" read_block
  first=$block
  hover "$preview" 127 140
  click "$preview" 127 140
  wait_for "$limit" block_changed 1 "${first% *}"
  first=$block
  hover "$preview" 269 140
  click "$preview" 269 140 3
  wait_for "$limit" block_changed 2 "${first#* }"
  wait_settled "$main"
  shot preview-block
  # Range: 1 V typed, so that the samples are played at a visible level. The range
  # shown is taken after the clicks on the graph, so the block read after it is the
  # one they chose.
  main_click 12 40
  keys "$main" Left 0 0 0 1 0 0
  wait_for "$limit" shows shown_amplitude 1
  local start size record result before
  block=""
  wait_for "$limit" read_block
  start=${block% *}
  size=${block#* }
  before=$(latest_record)
  main_click 226 15 # Start
  wait_for "$limit" new_record "$before"
  wait_for "$limit" face_is Stop
  shot file-started
  record=$(latest_record)
  if [ -z "$record" ] || [ "$record" = "$before" ]; then
    fail "3: Start gave no play record of the file block"
    return
  fi
  if [ -z "$start" ] || [ -z "$size" ]; then
    fail "3: block start '$start' and size '$size' not read from the main window"
    return
  fi
  if result=$(python3 "$here/compare_block.py" "$record" "$data_file" "$start" "$size"); then
    pass "3: the board plays the block $start + $size of the file: $result"
  else
    fail "3: the record is not the block $start + $size of the file: $result"
  fi
}
step3

# --- 4. A signal set saved, the program closed and started again, Apply ----------------
store="$config_folder/generator.sav"
store_sum() { cksum "$store" 2>/dev/null; }
store_changed() { [ "$(store_sum)" != "$1" ]; } # store_changed PREVIOUS_SUM

step4() {
  # Back to the sine (1 kHz, 1 V from step 2); stop the file playing first.
  local mark
  mark=$(journal_lines)
  main_click 226 15 # Stop
  wait_journal "$mark" 'StopOutput' || note "4: no StopOutput after Stop"
  wait_for "$limit" face_is Start
  choose_signal 1
  local saving
  saving=$(menu_window "$main" "$view_menu_x" 3 'Saving|Сохранение') # View / Saving
  if [ -z "$saving" ]; then
    fail "4: View / Saving did not open the saved-signals window"
    shot saving-missing
    return
  fi
  wait_settled "$saving"
  local sum
  sum=$(store_sum)
  click "$saving" 186 250 # Save
  wait_for "$limit" store_changed "$sum" || note "4: the store $store did not change"
  wait_settled "$saving"
  shot signal-saved
  keys "$saving" alt+F4 # out of the way of the main window
  wait_gone "$saving"
  # Another frequency, 2 kHz, so that Apply has something to restore.
  main_click 12 57
  keys "$main" Left 3 0 0 2 0 0
  if ! wait_for "$limit" shows shown_frequency 2000; then
    fail "4: the frequency did not change to 2 kHz before the restart"
  fi
  menu "$main" "$file_menu_x" 3 # File / Quit (below Load and Save signal)
  if ! wait_for "$limit" program_ended; then
    fail "4: File / Quit did not end the program"
    shot quit-failed
    stop_program
  fi
  program_pid=""
  start_program
  main=$(wait_window 'Генератор|Generator' "$start_limit")
  if [ -z "$main" ]; then
    fail "4: the program did not start again"
    return
  fi
  wait_settled "$main"
  shot restarted
  # The saved-signals window, if it came back where it was, over the main window.
  saving=$(window_id 'Saving|Сохранение')
  if [ -n "$saving" ]; then
    keys "$saving" alt+F4
    wait_gone "$saving"
  fi
  local before after reading
  wait_for "$limit" shows shown_frequency 2000
  before=$reading
  saving=$(menu_window "$main" "$view_menu_x" 3 'Saving|Сохранение') # View / Saving
  if [ -z "$saving" ]; then
    fail "4: View / Saving did not open the saved-signals window after the restart"
    return
  fi
  wait_settled "$saving"
  shot saved-set-after-restart
  click "$saving" 278 250 # Apply
  # The window covers the values; it closes after the program took the click.
  keys "$saving" alt+F4
  wait_gone "$saving"
  wait_for "$limit" shows shown_frequency 1000
  after=$reading
  wait_settled "$main"
  shot applied
  if near "$before" 2000 0.001 && near "$after" 1000 0.001; then
    pass "4: the saved set survived the restart; Apply restored 1 kHz (was $before Hz)"
  else
    fail "4: frequency before Apply $before Hz, after $after Hz (expected 2000, then 1000)"
  fi
}
step4

# --- 5. Single play; Stop; closing while running answered No stops the board ----------
step5() {
  local mark record
  main_click 280 15 # single play on
  mark=$(journal_lines)
  main_click 226 15 # Start
  wait_journal "$mark" 'StartOutput'
  # One pass: the program's watch finds the board idle and shows Start again (the
  # watch's call is journaled after the Stop face of the click was shown).
  wait_journal "$mark" 'name=Playing.*value=0'
  wait_for "$limit" face_is Start
  shot single-play
  record=$(latest_record)
  if journal_since "$mark" | grep -q 'StartOutput.*continuous=0' &&
    grep -q '^continuous = 0' "$record"; then
    pass "5: single play: the board was started for one pass ($(basename "$record"))"
  else
    fail "5: single play: no single-pass start in the journal after line $mark"
  fi
  main_click 280 15 # single play off
  mark=$(journal_lines)
  main_click 226 15 # Start (continuous)
  wait_journal "$mark" 'StartOutput' || note "5: no StartOutput after Start"
  wait_for "$limit" face_is Stop
  mark=$(journal_lines)
  main_click 226 15 # Stop
  wait_journal "$mark" 'StopOutput.*-> 1'
  wait_for "$limit" face_is Start
  shot stopped
  if journal_has "$mark" 'StopOutput.*-> 1'; then
    pass "5: Stop stopped the board"
  else
    fail "5: Stop: no StopOutput in the journal after line $mark"
  fi
  mark=$(journal_lines)
  main_click 226 15 # Start again, then close while it runs
  wait_journal "$mark" 'StartOutput' || note "5: no StartOutput after Start"
  wait_for "$limit" face_is Stop
  mark=$(journal_lines)
  menu "$main" "$file_menu_x" 3 # File / Quit (below Load and Save signal)
  local question
  question=$(wait_window 'Attention!|Внимание!')
  if [ -n "$question" ]; then
    wait_settled "$question"
    shot close-question
    keys "$question" alt+n # No: stop the board, then close
  else
    shot close-question
  fi
  if wait_for "$limit" program_ended && journal_has "$mark" 'StopOutput.*-> 1'; then
    pass "5: closing while running, answered No: the board was stopped and the program ended"
  else
    fail "5: closing while running, answered No: $(journal_since "$mark" | tr '\n' ';')"
    shot close-failed
  fi
  program_pid=""
}
step5

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
