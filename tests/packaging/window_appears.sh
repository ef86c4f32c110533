#!/usr/bin/env bash
# Starts a program on the X display it is given and waits until its main
# window (X class "Trelvanic") is mapped; fails after 30 s.
#   window_appears.sh PROGRAM
program=$1
"$program" & pid=$!
trap 'kill $pid 2>/dev/null' EXIT
for _ in $(seq 1 150); do
  id=$(xwininfo -root -tree | awk '/\("trelvanic" "Trelvanic"\)/ {print $1; exit}')
  if [ -n "$id" ] && xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
    xwininfo -id "$id" | grep 'Window id'
    exit 0
  fi
  kill -0 $pid 2>/dev/null || { echo "$program ended before its window appeared"; exit 1; }
  sleep 0.2
done
echo "$program showed no window in 30 s"
exit 1
