#!/usr/bin/env bash
# Starts the real program on a private X server under a window manager, finds its
# window by caption, checks what the desktop sees of it, closes it as a user would
# (the window manager asks it through WM_DELETE_WINDOW) and expects a clean exit.
# Then the same for "floordraw public", and a picture of the public draw window
# after a draw, which must show more than a blank.
# Usage: smoke.sh PROGRAM DESKTOP_ENTRY SCREENSHOT_PROGRAM [KEPT_DIR]
# (KEPT_DIR: where to keep the pictures taken)
set -euo pipefail
program=$1 desktop_entry=$2 screenshots=$3 kept=${4:-}
caption='Quisbarn！博客楼层抽奖程序 1.0'
width=401 height=292

# xwininfo prints UTF-8 captions only in a UTF-8 locale.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
# Keep the window manager's and Qt's files out of the user's home.
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset WAYLAND_DISPLAY XAUTHORITY
export QT_QPA_PLATFORM=xcb

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do
    [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
  done
  exit 1
}
# poll SECONDS COMMAND...: retries COMMAND until it succeeds or the time is up
poll() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}
bounded() { timeout 10 "$@"; }

# -displayfd picks a free display, so parallel runs do not collide; Xvfb writes
# the number once it accepts connections. -noreset: by default the server resets
# whenever its last client leaves, and refuses connections meanwhile, so an early
# poll of the window manager could make the window manager itself fail to connect.
: >"$work/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
display_ready() { grep -qx '[0-9]\+' "$work/display"; }
poll 30 display_ready || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
pids+=("$wm")
wm_ready() {
  kill -0 "$wm" 2>/dev/null || fail "openbox ended at start"
  bounded wmctrl -m >/dev/null 2>&1
}
poll 30 wm_ready || fail "openbox did not start"

timeout 60 "$program" >"$work/floordraw.log" 2>&1 &
app=$!
pids+=("$app")

# The quotes and colon around the caption make the match exact, not a prefix.
find_windows() { bounded xwininfo -root -tree | grep -F "\"$1\":" | awk '{print $1}'; }
window_shown() {
  kill -0 "$app" 2>/dev/null || fail "floordraw ended before showing its window"
  [ -n "$(find_windows "$caption")" ]
}
poll 30 window_shown || fail "no window captioned '$caption' appeared"
windows=$(find_windows "$caption") || true
[ "$(wc -l <<<"$windows")" -eq 1 ] || fail "more than one window captioned '$caption': $windows"
window=$windows

info=$(bounded xwininfo -id "$window")
grep -q "^  Width: $width\$" <<<"$info" && grep -q "^  Height: $height\$" <<<"$info" ||
  fail "client area is not ${width}x${height}: $(grep -E '^  (Width|Height):' <<<"$info" | tr -s ' \n' ' ')"
grep -q 'Map State: IsViewable' <<<"$info" || fail "the window is not viewable"

hints=$(bounded xprop -id "$window" WM_NORMAL_HINTS)
grep -q "minimum size: $width by $height" <<<"$hints" && grep -q "maximum size: $width by $height" <<<"$hints" ||
  fail "the window manager may resize the window: $hints"

# Menus match the running window to its entry by class: a mismatch shows a second icon.
class=$(bounded xprop -id "$window" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$desktop_entry")
[ -n "$class" ] && [ "$class" = "$entry_class" ] ||
  fail "window class '$class' differs from the desktop entry's StartupWMClass '$entry_class'"

# Without Qt's SVG plugins the icon is silently dropped and openbox puts its own
# 48x48 stand-in there; Qt renders ours at the standard sizes, 32x32 among them.
icons=$(bounded xprop -id "$window" _NET_WM_ICON | grep -F 'Icon (' || true)
grep -qF 'Icon (32 x 32):' <<<"$icons" ||
  fail "the window shows no icon of its own (is libqt6svg6 installed?): $(tr '\n\t' '  ' <<<"$icons")"

bounded wmctrl -i -c "$window" || fail "wmctrl could not ask the window to close"
status=0
wait "$app" || status=$?
[ "$status" -ne 124 ] || fail "floordraw did not exit after its window was closed"
[ "$status" -eq 0 ] || fail "floordraw exited with status $status"
echo "window '$caption' shown at ${width}x${height}, class $class, closed; exit status 0"

public_caption='公开抽奖'
timeout 60 "$program" public >"$work/public.log" 2>&1 &
app=$!
pids+=("$app")
public_shown() {
  kill -0 "$app" 2>/dev/null || fail "floordraw public ended before showing its window"
  [ -n "$(find_windows "$public_caption")" ]
}
poll 30 public_shown || fail "'floordraw public' showed no window captioned '$public_caption'"
bounded wmctrl -i -c "$(find_windows "$public_caption" | head -n 1)" ||
  fail "wmctrl could not ask the public draw window to close"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "floordraw public exited with status $status"
echo "window '$public_caption' shown by 'floordraw public', closed; exit status 0"

# A blank or half-drawn window has a colour or two; text and frames have dozens.
mkdir "$work/shots"
timeout 60 "$screenshots" "$work/shots" >"$work/screenshots.log" 2>&1 ||
  fail "the screenshot program failed"
picture=$work/shots/public-draw-2-draw.png
colours=$(timeout 60 "$screenshots" --colours "$picture")
[ "$colours" -ge 16 ] || fail "the public draw window's picture has $colours colours"
echo "public draw window pictured after a draw: $colours colours"
# Kept for a look at the window as the test saw it.
if [ -n "$kept" ]; then
  mkdir -p "$kept" && cp "$work"/shots/*.png "$kept"/ && echo "pictures kept in $kept"
fi
