#!/usr/bin/env bash
# How much of a core velkor takes in a window while nothing on the screen moves: the phone's menu, its
# still map, and the map with a position (fixed inside the city): followed once, so that the pulsing
# mark stands in the middle of the view, and then moved away by a finger, so that it is out of view;
# then a position walking along the city's streets, followed once and then left to walk across the still
# map. The tablet the same way, its map always on show, and with its left panel hidden as well.
# Each is measured over SECONDS (30) after the screen settled. The process's own CPU time is read
# from /proc/PID/stat (user + system) at both ends; the wake-ups are its voluntary context switches.
#
#   bench/idle_cpu.sh [DOCUMENTS]     (default out/demo/Documents, made by scripts/run; without it a
#                                      demo city is installed into out/bench-idle the same way)
# CASES picks cases by name (e.g. CASES="mark-in-view tablet-mark"); all of them by default.
# VELKOR names another build of the program to measure. Needs build/velkor, build/citygen, build/devserver, build/cityctl and xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_MEASURED=${SECONDS_MEASURED:-30}
SETTLE=${SETTLE:-8}
DOCS=${1:-out/demo/Documents}
WORK=out/bench-idle
VELKOR=${VELKOR:-build/velkor}
mkdir -p "$WORK"

# The first process named $2 below process $1 (xvfb-run starts the program under a shell of its own).
descendant() {
  local child found
  for child in $(pgrep -P "$1" || true); do
    if [ "$(cat "/proc/$child/comm" 2>/dev/null)" = "$2" ]; then echo "$child"; return; fi
    found=$(descendant "$child" "$2")
    [ -n "$found" ] && { echo "$found"; return; }
  done
  return 0
}

SERVER_PID=""
APP_PID=""
stop() {
  # The program first, so that xvfb-run, seeing it end, takes its X server down too.
  [ -n "$APP_PID" ] && kill -TERM "$(descendant "$APP_PID" "$(basename "$VELKOR" | cut -c1-15)")" 2>/dev/null || true
  for pid in $APP_PID $SERVER_PID; do
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap stop EXIT

if [ ! -s "$DOCS/config.dat" ]; then
  DOCS=$WORK/Documents
  if [ ! -s "$DOCS/config.dat" ]; then
    rm -rf "$WORK/server" "$DOCS"
    build/citygen server-root "$WORK/server" --scale 3 --seed 2026 >/dev/null
    build/devserver --root "$WORK/server" --port 0 2>"$WORK/devserver.log" &
    SERVER_PID=$!
    PORT=""
    for _ in $(seq 100); do
      PORT=$(sed -n 's|^devserver on http://127\.0\.0\.1:\([0-9]*\),.*|\1|p' "$WORK/devserver.log")
      [ -n "$PORT" ] && break
      sleep 0.1
    done
    [ -n "$PORT" ] || { echo "idle_cpu: the devserver did not start" >&2; exit 1; }
    CITY_ID=$(cut -d'|' -f1 "$WORK/server/update2.php")
    build/cityctl fetch --server "http://127.0.0.1:$PORT" --documents "$DOCS" --city "$CITY_ID" >/dev/null
    kill -TERM "$SERVER_PID"
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
  fi
fi

TICKS=$(getconf CLK_TCK)
# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/PID/stat).
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
wakeups() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$1/status"; }

measure() {
  local name=$1 steps=$2
  shift 2
  if [ -n "${CASES:-}" ] && [[ " $CASES " != *" $name "* ]]; then return 0; fi
  local script=$WORK/$name.txt
  # The script holds the screen still long enough for the measure, then the run ends as on SIGTERM.
  printf '%b' "$steps" >"$script"
  printf 'idle 10\nwait %d\n' $((SETTLE + SECONDS_MEASURED + 30)) >>"$script"
  # Unused update, map and directory servers: nothing is asked of them while the screen stands.
  LP_NUM_THREADS=0 xvfb-run -a -s "-screen 0 1280x1024x24" "$VELKOR" --documents "$DOCS" \
    --update-server http://127.0.0.1:9 --map-server http://127.0.0.1:9 --api-server http://127.0.0.1:9 \
    --script "$script" "$@" >"$WORK/$name.log" 2>&1 &
  local runner=$!
  APP_PID=$runner
  local pid=""
  for _ in $(seq 200); do
    pid=$(descendant "$runner" "$(basename "$VELKOR" | cut -c1-15)")
    [ -n "$pid" ] && break
    sleep 0.1
  done
  [ -n "$pid" ] || { echo "idle_cpu: velkor did not start" >&2; cat "$WORK/$name.log" >&2; exit 1; }
  sleep "$SETTLE"
  local t0 w0 t1 w1
  t0=$(cpu_ticks "$pid")
  w0=$(wakeups "$pid")
  sleep "$SECONDS_MEASURED"
  t1=$(cpu_ticks "$pid")
  w1=$(wakeups "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
  APP_PID=""
  awk -v n="$name" -v d=$((t1 - t0)) -v hz="$TICKS" -v s="$SECONDS_MEASURED" -v w=$((w1 - w0)) \
    'BEGIN { printf "%-19s %5.1f %% of a core over %d s, %5.0f wake-ups a second\n", n, 100 * d / hz / s, s, w / s }'
}

# A point of the city: the middle of the walk the city's generator lays along its streets (the demo
# city lies in UTM zone 37).
DB=$(ls "$DOCS"/*.db3 | head -n 1)
build/citygen track "$DB" --zone 37 "$WORK/walk.gpx" >/dev/null
HERE=$(grep -o 'lat="[0-9.-]*" lon="[0-9.-]*"' "$WORK/walk.gpx" | awk '{ p[NR] = $0 } END { print p[int(NR / 2) + 1] }' |
  sed 's/lat="\([0-9.-]*\)" lon="\([0-9.-]*\)"/\1,\2/')
[ -n "$HERE" ] || { echo "idle_cpu: no point of the city to stand at" >&2; exit 1; }

measure menu ''
measure still-map 'tap "Карта"\n'
measure mark-in-view 'tap "Карта"\nidle 5\ntap MapViewer/GpsButton\n' --location "fixed:$HERE"
# The pan ends the following; the mark, in the middle, goes off the top left corner.
measure mark-away 'tap "Карта"\nidle 5\ntap MapViewer/GpsButton\nidle 2\ndrag 300 420 20 100 1\n' --location "fixed:$HERE"
# A short pan ends the following and leaves the walking mark near the middle of the view.
measure mark-track 'tap "Карта"\nidle 5\ntap MapViewer/GpsButton\nidle 2\ndrag 160 300 150 300 0.3\n' --location "gpx:$WORK/walk.gpx"

# The tablet shows its map from the start, beside the left panel; HideButton hides the panel.
TABLET=velkorViewController_iPad
measure tablet-map 'idle 5\n' --tablet
measure tablet-mark "idle 5\ntap $TABLET/GpsButton\n" --tablet --location "fixed:$HERE"
measure tablet-away "idle 5\ntap $TABLET/GpsButton\nidle 2\ndrag 900 600 300 100 1\n" --tablet --location "fixed:$HERE"
measure tablet-hidden "idle 5\ntap $TABLET/HideButton\nidle 2\ntap $TABLET/GpsButton\n" --tablet --location "fixed:$HERE"
measure tablet-track "idle 5\ntap $TABLET/GpsButton\nidle 2\ndrag 680 500 670 500 0.3\n" --tablet \
  --location "gpx:$WORK/walk.gpx"
measure tablet-track-hidden \
  "idle 5\ntap $TABLET/HideButton\nidle 2\ntap $TABLET/GpsButton\nidle 2\ndrag 520 500 510 500 0.3\n" --tablet \
  --location "gpx:$WORK/walk.gpx"
