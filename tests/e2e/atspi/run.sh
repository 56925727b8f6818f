#!/usr/bin/env bash
# Runs an AT-SPI driver against the real program on a demo installation, in a throw-away X
# display with the accessibility bus: what a screen reader or UI automation sees and clicks.
# Usage: run.sh LACTORA LACTORA_SETUP REPORT_DIR DRIVER.py WORKDIR
# Exit 77 (skipped) when the display or the accessibility tools are not installed.
set -u
lactora=$1 setup=$2 reports=$3 driver=$4 work=$5
for tool in Xvfb xdotool dbus-run-session; do
  command -v "$tool" >/dev/null || { echo "$tool yok: test atlandı"; exit 77; }
done
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || { echo "at-spi2-core yok: test atlandı"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi yok: test atlandı"; exit 77; }

rm -rf "$work" && mkdir -p "$work/prog"
cp "$lactora" "$work/prog/" && cp -r "$reports" "$work/prog/Rapor"
echo demo | "$setup" --program-dir "$work/prog" --db-dir "$work/data" --user DEMO --demo >"$work/setup.log" 2>&1 ||
  { cat "$work/setup.log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1366x768x24 3>"$work/display" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null' EXIT
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display") QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
dbus-run-session -- bash -c '
  "$1" --launch-immediately >/dev/null 2>&1 &
  command -v openbox >/dev/null && openbox >/dev/null 2>&1 &
  sleep 1
  exec /usr/bin/python3 "$2" "$3/prog/lactora" "$3"
' _ "$launcher" "$driver" "$work"
