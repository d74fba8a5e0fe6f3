# A private X server for a host driver (sourced): Xvfb on a display number it picks itself, with
# no reset when the last client goes, stopped by xvfb_stop (drivers call it from their EXIT trap).

xvfb_pid=

# xvfb_start GEOMETRY LOG: starts the server and exports DISPLAY; false when it does not start.
xvfb_start() {
  local fifo display
  fifo=$(mktemp -u /tmp/larkvane-xvfb.XXXXXX)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset 3>"$fifo" >"$2" 2>&1 &
  xvfb_pid=$!
  read -r -t 20 display <"$fifo"
  rm -f "$fifo"
  [ -n "$display" ] || { xvfb_stop; return 1; }
  export DISPLAY=:$display
}

xvfb_stop() {
  [ -n "$xvfb_pid" ] || return 0
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# xvfb_windows NAME: the ids of the windows named NAME, one a line.
xvfb_windows() {
  xwininfo -root -tree | sed -n "s/^ *\(0x[0-9a-f]*\) \"$1\": .*/\1/p"
}

# xvfb_drag X Y DY: a left-button drag from (X, Y) DY pixels down (up when negative), in steps.
xvfb_drag() {
  local x=$1 y=$2 dy=$3 step
  xdotool mousemove "$x" "$y" sleep 0.2 mousedown 1 sleep 0.2
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove "$x" $((y + dy * step / 8)) sleep 0.05
  done
  xdotool sleep 0.2 mouseup 1 sleep 0.3
}
