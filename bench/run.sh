#!/usr/bin/env bash
# bench/run.sh [a|...|l|all]: Skiff's update pipeline against standard tools.
#   a  hashing the cache (bench_hash vs md5sum)
#   b  unpacking the shipped package (bench_unzip vs bsdtar)
#   c  downloading an update of 1000 files in real time (no --fixed-dt):
#      skiff vs one curl process over one kept-alive connection, and skiff
#      with "DOWNLOADS#8" vs curl --parallel --parallel-max 8, from nginx
#      (goal >= 0.8 each); the same two from skiff-serve --latency-ms 2
#      (reported)
#   d  1e5 pb.decode calls of a 1 KiB message with 20 fields (bench_pb_decode
#      running bench/pb/decode.lua vs Debian's python3-protobuf)
#   f  the script binding against the raw LuaJIT C API (bench_lua prints
#      its own ratios and goals)
#   g  the engine's own cost of one frame over 10,000 scene objects, 100 of
#      them with an Update hook, against the same with every object switched
#      off (bench_frame; prints active / deactivated, goal <= 1.3)
#   h  drawing, against Debian's love 11 under one Xvfb display:
#      10,000 moving sprites, engine CPU per frame with the null backend
#      (bench_draw null; goal skiff/love <= 1.0) and through SDL's software
#      renderer in a window (bench_draw software; reported); skiff's idle CPU
#      at 60 fps on an unchanging screen (reported, goal < 5 % of a core);
#      cold start of a minimal game to its first frame and to its main
#      (skiff --no-splash, nothing to download, vs love; goal skiff/love <= 1.0)
#   i  1,000 one-shot sounds started within one second of game time on the
#      null audio backend: AudioManager.PlaySound against creating and
#      playing 1,000 AudioSources directly (bench_audio; prints manager /
#      direct CPU per sound, goal <= 1.5)
#   j  round trips of 100,000 framed 64-byte messages to an echo server on
#      the loopback through SocketClient and the frame's mailbox vs a bare
#      asio client (bench_socket; prints skiff / direct messages per second,
#      goal >= 0.8)
#   k  the world scene; k1: A* on 1024 x 1024 with 30 % seeded blocks over
#      1,000 reachable pairs against a plain BFS on the same pairs
#      (bench_path; prints both and A* / BFS, goal <= 1.0); k3 is 2,000 animated walkers on a 64 x 64 level,
#      engine CPU per frame with the null backend (bench_walkers; prints
#      walking and standing, reported); k4 the same walkers over a drawn
#      64 x 64 tile level, CPU per frame with the null backend and in an SDL
#      software-renderer window, against love 11 drawing the same under one
#      Xvfb display (bench_level, bench/love/level; reported)
#   l  the UI toolkit, ratios in one run; l1: a scroll event of a virtualised
#      list, N = 10 vs 1,000,000 entries (bench_scroll; prints both and
#      1,000,000 / 10, goal <= 1.1); l2 a frame of 2,000 controls (buttons,
#      toggles, sliders, input fields) against the same screen static
#      (bench_widgets; reported); l3 a 1,000-character label's mesh
#      rebuilt with both text effects (gradient, then spacing) against
#      plain (bench_label; prints both / plain, reported)
#   k2 a 512 x 512 UIScrapeImage brushed each frame (brush, Apply and the
#      upload of the changed rows to an SDL software-renderer texture) vs a
#      memset-style loop over its alpha (bench_scrape; reported)
#   e  loading 1000 sprites from 10 bundles through the asset manager vs
#      reading and decoding the same PNG files with stb_image (goal: skiff
#      at most 1.2 x the direct time, i.e. direct/skiff >= 0.83)
# Each benchmark prints both medians and peer time / skiff time (>= 1.0:
# skiff as fast or faster).
#
# Environment:
#   BUILD   build folder with the programs (default build/bench; configured
#           with the "bench" preset when missing)
#   RUNS    measured runs per command (default 5; one warm-up run before)
#   PIN     CPU list for taskset, e.g. "0,1": both sides of a and b run on
#           those cores only
#   WORK    data folder (default bench/work, git-ignored; reused when present)
#   PB_PYTHON  the python3 with python3-protobuf for d (default /usr/bin/python3)
set -euo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(dirname "$HERE")"
BUILD="${BUILD:-$ROOT/build/bench}"
RUNS="${RUNS:-5}"
PIN="${PIN:-}"
WORK="${WORK:-$HERE/work}"
WHICH="${1:-all}"

case "$WHICH" in a | b | c | d | e | f | g | h | i | j | k | k1 | k2 | k3 | k4 | l | l1 | l2 | l3 | all) ;; *)
  echo "usage: bench/run.sh [a|b|c|d|e|f|g|h|i|j|k|k1|k2|k3|k4|l|l1|l2|l3|all]" >&2
  exit 2
  ;;
esac
# f and g time themselves; the others compare whole processes.
TOOLS="python3 taskset"
case "$WHICH" in f | g | i | j | k1 | k2 | k3 | l | l1 | l2 | l3) ;; h) TOOLS="$TOOLS hyperfine love Xvfb" ;; k | k4) TOOLS="$TOOLS love Xvfb" ;; *) TOOLS="$TOOLS hyperfine md5sum bsdtar curl" ;; esac
for tool in $TOOLS; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (tools/bootstrap --bench)" >&2; exit 1; }
done

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake --preset bench
  BUILD="$ROOT/build/bench"
fi
# The world scene's programs (k runs every k entry).
K_TARGETS="bench_path bench_scrape bench_walkers bench_level"
# The UI toolkit's (l runs every l entry).
L_TARGETS="bench_scroll bench_widgets bench_label"
if [ "$WHICH" = g ]; then
  cmake --build "$BUILD" --target bench_frame >/dev/null
elif [ "$WHICH" = i ]; then
  cmake --build "$BUILD" --target bench_audio >/dev/null
elif [ "$WHICH" = j ]; then
  cmake --build "$BUILD" --target bench_socket >/dev/null
elif [ "$WHICH" = k ] || [ "$WHICH" = k1 ] || [ "$WHICH" = k2 ] || [ "$WHICH" = k3 ] || [ "$WHICH" = k4 ]; then
  cmake --build "$BUILD" --target $K_TARGETS >/dev/null
elif [ "$WHICH" = l ] || [ "$WHICH" = l1 ] || [ "$WHICH" = l2 ] || [ "$WHICH" = l3 ]; then
  cmake --build "$BUILD" --target $L_TARGETS >/dev/null
elif [ "$WHICH" = h ]; then
  cmake --build "$BUILD" --target bench_draw skiff skiff-serve skiff-pack >/dev/null
else
  cmake --build "$BUILD" --target bench_hash bench_unzip bench_sprites bench_lua bench_frame bench_draw bench_audio bench_socket $K_TARGETS $L_TARGETS skiff skiff-serve skiff-pack bench_pb_decode >/dev/null
fi
BIN_HASH="$BUILD/bench/bench_hash"
BIN_UNZIP="$BUILD/bench/bench_unzip"
BIN_SKIFF="$BUILD/apps/skiff/skiff"
BIN_SERVE="$BUILD/apps/skiff-serve/skiff-serve"
BIN_SPRITES="$BUILD/bench/bench_sprites"
BIN_PACK="$BUILD/apps/skiff-pack/skiff-pack"
BIN_PB="$BUILD/bench/bench_pb_decode"
PB_PYTHON="${PB_PYTHON:-/usr/bin/python3}"
mkdir -p "$WORK"

PINNED=""
LABEL=""
if [ -n "$PIN" ]; then
  PINNED="taskset -c $PIN "
  LABEL=" [cores $PIN]"
fi

# report NAME JSON PEER GOAL [COUNT]: the medians of the two commands of a
# run (skiff first), peer / skiff and the goal ("-": none, reported only).
report() {
  python3 - "$@" <<'EOF'
import json, sys
name, path, peer, goal = sys.argv[1:5]
count = int(sys.argv[5]) if len(sys.argv) > 5 else 0
r = json.load(open(path))["results"]
skiff, other = r[0]["median"], r[1]["median"]
ratio = other / skiff
line = f"{name}: {r[0]['command']} {skiff:.3f} s, {peer} {other:.3f} s (medians)"
if count:
    line += f"; {count / skiff:.0f} vs {count / other:.0f} files/s"
line += f"; {peer}/skiff = {ratio:.2f}"
if goal != "-":
    line += f" (goal >= {goal}: {'met' if ratio >= float(goal) else 'MISSED'})"
print(line)
EOF
}

bench_a() {
  local dir="$WORK/a"
  [ -f "$dir/.done" ] || { rm -rf "$dir"; python3 "$HERE/gen_cache.py" "$dir" && touch "$dir/.done"; }
  local check
  check="$($BIN_HASH "$dir/cache/1.0" "$dir/xversion.txt")"
  [ "${check%% *}" = 0 ] || { echo "run.sh: bench_hash found stale files: $check" >&2; exit 1; }
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/result.json" \
    -n "bench_hash" "${PINNED}$BIN_HASH $dir/cache/1.0 $dir/xversion.txt" \
    -n "md5sum" "cd $dir/cache/1.0 && ${PINNED}xargs -0 -a $dir/files.list md5sum" >"$dir/hyperfine.txt" 2>&1 || { cat "$dir/hyperfine.txt" >&2; exit 1; }
  report "a hash 2000 files, 1 GiB$LABEL" "$dir/result.json" md5sum 1.0
}

bench_b() {
  local dir="$WORK/b"
  [ -f "$dir/package.zip" ] || python3 "$HERE/gen_zip.py" "$dir/package.zip"
  "$BIN_UNZIP" "$dir/package.zip" "$dir/check"
  local files
  files="$(find "$dir/check" -type f | wc -l)"
  rm -rf "$dir/check"
  [ "$files" = 3000 ] || { echo "run.sh: bench_unzip wrote $files files, not 3000" >&2; exit 1; }
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/result.json" --prepare "rm -rf $dir/out" \
    -n "bench_unzip" "${PINNED}$BIN_UNZIP $dir/package.zip $dir/out" \
    -n "bsdtar" "mkdir -p $dir/out && ${PINNED}bsdtar -xf $dir/package.zip -C $dir/out" >"$dir/hyperfine.txt" 2>&1 || { cat "$dir/hyperfine.txt" >&2; exit 1; }
  rm -rf "$dir/out"
  report "b unzip 3000 entries, 300 MiB$LABEL" "$dir/result.json" bsdtar 1.0
}

# update_pair TAG PORT SLOTS GOAL: skiff's update and curl against the
# server on PORT, both fetching the same 1000 files, SLOTS at a time.
update_pair() {
  local tag="$1" port="$2" slots="$3" goal="$4" dir="$WORK/c"
  mkdir -p "$dir/server/cfg/1.0"
  {
    echo "ASSET#http://127.0.0.1:$port/res/"
    [ "$slots" = 1 ] || echo "DOWNLOADS#$slots"
  } >"$dir/server/cfg/1.0/config.txt"
  sed "s/@PORT@/$port/" "$dir/streaming/Setting.xml.in" >"$dir/streaming/Setting.xml"
  {
    echo "silent"
    echo "fail"
    echo "create-dirs"
    while read -r name; do
      echo "url = \"http://127.0.0.1:$port/res/android/$name\""
      echo "output = \"$dir/curl-out/$name\""
    done <"$dir/urls.txt"
  } >"$dir/curl.cfg"
  local curlCmd="curl -K $dir/curl.cfg"
  [ "$slots" = 1 ] || curlCmd="curl --parallel --parallel-max $slots -K $dir/curl.cfg"
  # Real time, as players run it: the frame rate must not cap the downloads.
  local skiffCmd="timeout 300 $BIN_SKIFF --headless --no-splash --until 'App Startup...' --streaming-assets $dir/streaming --persistent-data $dir/persistent"
  # One checked run of each first: every file arrives, intact.
  rm -rf "$dir/persistent" "$dir/curl-out"
  eval "$skiffCmd" >"$dir/skiff-$slots.log"
  eval "$curlCmd"
  local got
  got="$(find "$dir/persistent/cache/1.0" -name '*.ab' -type f | wc -l)"
  [ "$got" = 1000 ] || { echo "run.sh: skiff fetched $got files, not 1000 (see $dir/skiff-$slots.log)" >&2; exit 1; }
  got="$(find "$dir/curl-out" -type f | wc -l)"
  [ "$got" = 1000 ] || { echo "run.sh: curl fetched $got files, not 1000" >&2; exit 1; }
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/result.json" \
    --prepare "rm -rf $dir/persistent $dir/curl-out" \
    -n "skiff" "$skiffCmd" \
    -n "curl" "$curlCmd" >"$dir/hyperfine.txt" 2>&1 || { cat "$dir/hyperfine.txt" >&2; exit 1; }
  rm -rf "$dir/persistent" "$dir/curl-out"
  report "c update 1000 files via $tag" "$dir/result.json" curl "$goal" 1000
}

SERVER_PID=""
stop_server() {
  if [ -n "$SERVER_PID" ]; then
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
    SERVER_PID=""
  fi
}
trap stop_server EXIT

# start_serve ARGS...: skiff-serve on a free port; sets SERVER_PID and PORT.
start_serve() {
  coproc SERVE { exec "$BIN_SERVE" "$WORK/c/server" --port 0 --quiet "$@"; }
  SERVER_PID="$SERVE_PID"
  local ready
  read -r -t 10 ready <&"${SERVE[0]}" || { echo "run.sh: skiff-serve did not start" >&2; exit 1; }
  PORT="${ready##*:}"
}

# start_nginx: nginx serving the same folder on a free port.
start_nginx() {
  local dir="$WORK/c"
  PORT="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  mkdir -p "$dir/nginx/logs"
  cat >"$dir/nginx/nginx.conf" <<EOF
daemon off;
master_process off;
worker_processes 1;
error_log $dir/nginx/logs/error.log warn;
pid $dir/nginx/nginx.pid;
events { worker_connections 64; }
http {
  access_log off;
  client_body_temp_path $dir/nginx/tmp;
  proxy_temp_path $dir/nginx/tmp;
  fastcgi_temp_path $dir/nginx/tmp;
  uwsgi_temp_path $dir/nginx/tmp;
  scgi_temp_path $dir/nginx/tmp;
  sendfile on;
  keepalive_requests 10000;
  server {
    listen 127.0.0.1:$PORT;
    root $dir/server;
  }
}
EOF
  nginx -p "$dir/nginx" -c "$dir/nginx/nginx.conf" -e "$dir/nginx/logs/error.log" &
  SERVER_PID=$!
  for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$PORT/res/data/xversion.txt" && return
    sleep 0.1
  done
  echo "run.sh: nginx did not start (see $dir/nginx/logs/error.log)" >&2
  exit 1
}

bench_c() {
  [ -f "$WORK/c/urls.txt" ] || python3 "$HERE/gen_update.py" "$WORK/c"
  command -v nginx >/dev/null || { echo "run.sh: nginx is missing (tools/bootstrap --bench)" >&2; exit 1; }
  start_nginx
  update_pair "nginx, one at a time" "$PORT" 1 0.8
  update_pair "nginx, 8 at a time" "$PORT" 8 0.8
  stop_server
  start_serve --latency-ms 2
  update_pair "skiff-serve --latency-ms 2, one at a time" "$PORT" 1 -
  update_pair "skiff-serve --latency-ms 2, 8 at a time" "$PORT" 8 -
  stop_server
}

bench_d() {
  local dir="$WORK/d" count=100000
  command -v protoc >/dev/null || { echo "run.sh: protoc is missing (tools/bootstrap)" >&2; exit 1; }
  "$PB_PYTHON" -c 'import google.protobuf' 2>/dev/null || { echo "run.sh: $PB_PYTHON lacks python3-protobuf (tools/bootstrap)" >&2; exit 1; }
  if [ ! -f "$dir/.done" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/py"
    protoc -I "$HERE/pb" -o "$dir/entity.pb" "$HERE/pb/entity.proto"
    protoc -I "$HERE/pb" --python_out="$dir/py" "$HERE/pb/entity.proto"
    "$PB_PYTHON" "$HERE/pb/gen_message.py" "$dir/py" "$dir/message.bin" && touch "$dir/.done"
  fi
  # One checked run of each first: both read the same message.
  local mine theirs
  mine="$("$BIN_PB" "$HERE/pb/decode.lua" "$dir/entity.pb" "$dir/message.bin" 1)"
  theirs="$("$PB_PYTHON" "$HERE/pb/decode.py" "$dir/py" "$dir/message.bin" 1)"
  [ "${mine#*last message: }" = "${theirs#*last message: }" ] || { echo "run.sh: decoders disagree: '$mine' / '$theirs'" >&2; exit 1; }
  echo "d ${theirs%%;*}"
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/result.json" \
    -n "bench_pb_decode" "${PINNED}$BIN_PB $HERE/pb/decode.lua $dir/entity.pb $dir/message.bin $count" \
    -n "python3-protobuf" "${PINNED}$PB_PYTHON $HERE/pb/decode.py $dir/py $dir/message.bin $count" >"$dir/hyperfine.txt" 2>&1 || { cat "$dir/hyperfine.txt" >&2; exit 1; }
  report "d pb.decode 1e5 x 1 KiB message, 20 fields$LABEL" "$dir/result.json" python3-protobuf 1.0
}

bench_e() {
  local dir="$WORK/e"
  if [ ! -f "$dir/.done" ]; then
    rm -rf "$dir"
    python3 "$HERE/gen_sprites.py" "$dir/content"
    "$BIN_PACK" "$dir/content" "$dir/out" --quiet
    touch "$dir/.done"
  fi
  local a b
  a="$($BIN_SPRITES skiff "$dir/out/StreamingAssets")"
  b="$($BIN_SPRITES direct "$dir/content/assets")"
  [ "$a" = "$b" ] || { echo "run.sh: the sprite loads differ: $a / $b" >&2; exit 1; }
  hyperfine --warmup 2 --runs "$RUNS" --export-json "$dir/result.json" \
    -n "bench_sprites skiff" "${PINNED}$BIN_SPRITES skiff $dir/out/StreamingAssets" \
    -n "stb_image direct" "${PINNED}$BIN_SPRITES direct $dir/content/assets" >"$dir/hyperfine.txt" 2>&1 || { cat "$dir/hyperfine.txt" >&2; exit 1; }
  report "e load 1000 sprites from 10 bundles$LABEL" "$dir/result.json" "stb_image direct" 0.83
}

# bench_lua times both sides itself, in one process (medians of 7 runs).
bench_f() {
  ${PINNED}"$BUILD/bench/bench_lua" | sed 's/^/f /'
}

# gbench NAME PROGRAM [MIN_TIME]: a Google Benchmark program's repetitions
# interleaved, so that a change in the machine's load shows in every case
# (medians of RUNS x 2), into $WORK/NAME/result.json.
gbench() {
  local dir="$WORK/$1"
  mkdir -p "$dir"
  ${PINNED}"$BUILD/bench/$2" --benchmark_repetitions=$((RUNS * 2)) --benchmark_enable_random_interleaving=true \
    --benchmark_min_time="${3:-0.2}" --benchmark_format=json --benchmark_out="$dir/result.json" >"$dir/bench.txt" 2>&1 ||
    { cat "$dir/bench.txt" >&2; exit 1; }
}

# medians NAME: runs the Python on stdin with the medians of NAME's result
# as `m` (by run name) and the cores label as `label`.
medians() {
  PYTHONPATH="$HERE" python3 -c "import sys
from gbench import medians, median, verdict
r = medians(sys.argv[1]); m = lambda name: median(r, name); label = sys.argv[2]
exec(sys.stdin.read())" "$WORK/$1/result.json" "$LABEL"
}

bench_g() {
  gbench g bench_frame
  medians g <<'EOF'
active, idle, off = (m(n)["real_time"] for n in ("Active", "Idle", "Deactivated"))
unit, ratio = m("Active")["time_unit"], active / off
print(f"g one frame over 10,000 objects{label}: active {active:.3f} {unit}, idle {idle:.3f} {unit}, "
      f"deactivated {off:.3f} {unit} (medians); idle/deactivated = {idle / off:.2f}; "
      f"active/deactivated = {ratio:.2f} (goal <= 1.3: {verdict(ratio <= 1.3)})")
EOF
}

# One Xvfb display for both sides of h; love draws through Mesa's llvmpipe
# there, skiff through SDL's renderer.
bench_h() {
  local dir="$WORK/h" frames=${FRAMES:-120}
  mkdir -p "$dir"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  local xvfb=$!
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(cat "$dir/display")"
  SERVE_PID=""
  XVFB_PID=$xvfb
  trap 'kill $XVFB_PID $SERVE_PID 2>/dev/null || true' EXIT

  # CPU per frame, medians of RUNS runs each (love's runs are long: llvmpipe).
  median_of() {
    local i
    for i in $(seq "$RUNS"); do "$@" 2>/dev/null | sed -n 's/^cpu_ms_per_frame //p'; done |
      sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
  }
  local null soft love
  null=$(median_of ${PINNED}"$BUILD/bench/bench_draw" null "$frames")
  soft=$(median_of ${PINNED}"$BUILD/bench/bench_draw" software "$frames")
  love=$(median_of ${PINNED}love "$HERE/love/sprites" "$frames")
  [ -n "$null" ] && [ -n "$soft" ] && [ -n "$love" ] || { echo "run.sh: a side of h printed no time" >&2; exit 1; }
  python3 - "$null" "$soft" "$love" "$LABEL" <<'EOF'
import sys
null, soft, love = map(float, sys.argv[1:4])
print(f"h 10,000 moving sprites, CPU per frame{sys.argv[4]}: skiff null backend {null:.2f} ms, skiff SDL software "
      f"window {soft:.2f} ms, love {love:.2f} ms (medians)")
print(f"h   engine/love = {null / love:.3f} (goal <= 1.0: {'met' if null <= love else 'MISSED'}); "
      f"software window/love = {soft / love:.3f} (reported)")
EOF

  # A minimal game, served and run once, so that later starts download nothing.
  local game="$dir/game"
  rm -rf "$game" && mkdir -p "$game/out/server"
  "$BIN_SERVE" "$game/out/server" --host 127.0.0.1 --port 0 --quiet >"$game/serve.log" 2>&1 &
  SERVE_PID=$!
  for _ in $(seq 100); do grep -q serving "$game/serve.log" && break; sleep 0.1; done
  local url
  url=$(sed -n 's/.* on \(http:[^ ]*\).*/\1/p' "$game/serve.log" | head -n 1)
  "$BIN_PACK" "$HERE/start-game" "$game/out" --server "$url" --quiet
  local skiff="$BIN_SKIFF --no-splash --frames 100000 --streaming-assets $game/out/StreamingAssets --persistent-data $game/data"
  $skiff --headless --fixed-dt 0.0166667 --until "Bench: main" >/dev/null

  # Idle: the game's screen does not change; CPU over 5 s of a paced run.
  # shellcheck disable=SC2086
  python3 - "$LABEL" $skiff <<'EOF'
import os, subprocess, sys, time
p = subprocess.Popen(sys.argv[2:], stdout=subprocess.PIPE, text=True)
for line in p.stdout:
    if "Bench: main" in line:
        break
time.sleep(1)
def cpu():
    f = open(f"/proc/{p.pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")
c0, t0 = cpu(), time.monotonic()
time.sleep(5)
share = (cpu() - c0) / (time.monotonic() - t0)
p.kill()
p.wait()
print(f"h idle at 60 fps on an unchanging screen{sys.argv[1]}: {share * 100:.1f} % of a core "
      f"(goal < 5 %: {'met' if share < 0.05 else 'MISSED'})")
EOF

  # Cold start, whole processes with a window: to the first frame drawn and
  # to the game's main.
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/first.json" \
    -n "skiff first frame" "${PINNED}$skiff --until 'Facade Startup.'" \
    -n "love first frame" "${PINNED}love $HERE/love/start first" >"$dir/first.txt" 2>&1 || { cat "$dir/first.txt" >&2; exit 1; }
  hyperfine --warmup 1 --runs "$RUNS" --export-json "$dir/main.json" \
    -n "skiff to main" "${PINNED}$skiff --until 'Bench: main'" \
    -n "love to main" "${PINNED}love $HERE/love/start main" >"$dir/main.txt" 2>&1 || { cat "$dir/main.txt" >&2; exit 1; }
  local what
  for what in first main; do
    python3 - "$dir/$what.json" "$what" "$LABEL" <<'EOF'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
skiff, love = r[0]["median"], r[1]["median"]
to = "the first frame" if sys.argv[2] == "first" else "main"
print(f"h cold start to {to}{sys.argv[3]}: skiff {skiff * 1000:.1f} ms, love {love * 1000:.1f} ms (medians); "
      f"skiff/love = {skiff / love:.2f} (goal <= 1.0: {'met' if skiff <= love else 'MISSED'})")
EOF
  done
  kill $XVFB_PID $SERVE_PID 2>/dev/null || true
  trap - EXIT
}

bench_i() {
  gbench i bench_audio
  # CPU milliseconds per 1,000 sounds: microseconds per sound.
  medians i <<'EOF'
manager, direct = m("Manager")["cpu_time"], m("Direct")["cpu_time"]
ratio = manager / direct
print(f"i 1,000 one-shot sounds in one second{label}: AudioManager.PlaySound {manager:.2f} us, "
      f"AudioSources made directly {direct:.2f} us per sound, frames included (medians of CPU time); "
      f"manager/direct = {ratio:.2f} (goal <= 1.5: {verdict(ratio <= 1.5)})")
EOF
}

bench_j() {
  ${PINNED}"$BUILD/bench/bench_socket" "$RUNS"
}

# k1: the path finder against a plain BFS.
bench_k1() {
  gbench k1 bench_path 0.5
  medians k1 <<'EOF'
astar, bfs = m("AStar"), m("BFS")
ratio = astar["real_time"] / bfs["real_time"]
print(f"k1 1,000 reachable pairs on 1024 x 1024, 30 % blocked{label}: A* {astar['real_time']:.1f} ms "
      f"({astar['expanded']:.0f} cells expanded a path), BFS {bfs['real_time']:.1f} ms ({bfs['expanded']:.0f}) "
      f"(medians); A*/BFS = {ratio:.2f} (goal <= 1.0: {verdict(ratio <= 1.0)})")
EOF
}

# k3: engine CPU per frame over 2,000 walkers (null backend).
bench_k3() {
  gbench k3 bench_walkers
  medians k3 <<'EOF'
walk, stand = m("Walking"), m("Standing")
walking, standing, unit = walk["cpu_time"], stand["cpu_time"], walk["time_unit"]
print(f"k3 2,000 animated walkers on a 64 x 64 level{label}: engine CPU per frame (null backend) "
      f"{walking:.1f} {unit} walking, {standing:.1f} {unit} standing, {walk.get('drawn', 0):.0f} sprites drawn "
      f"(medians); walking/standing = {walking / standing:.2f} (reported)")
EOF
}

# k4: the walkers over a drawn tile level, skiff (null backend, SDL software
# window) and love under one Xvfb display; CPU per frame, medians of RUNS.
bench_k4() {
  local dir="$WORK/k4" frames=${FRAMES:-120}
  mkdir -p "$dir"
  rm -f "$dir/display"
  Xvfb -displayfd 3 -screen 0 1280x1400x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
  K4_XVFB=$!
  trap 'kill $K4_XVFB 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
  [ -s "$dir/display" ] || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
  local display=":$(cat "$dir/display")"
  cpu_median() {
    local i
    for i in $(seq "$RUNS"); do DISPLAY="$display" "$@" 2>/dev/null | sed -n 's/^cpu_ms_per_frame //p'; done |
      sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
  }
  local null soft love
  null=$(cpu_median ${PINNED}"$BUILD/bench/bench_level" null "$frames")
  soft=$(cpu_median ${PINNED}"$BUILD/bench/bench_level" software "$frames")
  love=$(cpu_median ${PINNED}love "$HERE/love/level" "$frames")
  kill "$K4_XVFB" 2>/dev/null || true
  [ -n "$null" ] && [ -n "$soft" ] && [ -n "$love" ] || { echo "run.sh: a side of k4 printed no time" >&2; exit 1; }
  python3 - "$null" "$soft" "$love" "$LABEL" <<'EOF'
import sys
null, soft, love = map(float, sys.argv[1:4])
print(f"k4 64 x 64 tile level and 2,000 animated walkers, CPU per frame{sys.argv[4]}: skiff null backend "
      f"{null:.2f} ms, skiff SDL software window {soft:.2f} ms, love {love:.2f} ms (medians)")
print(f"k4   engine/love = {null / love:.3f}, software window/love = {soft / love:.3f} (reported)")
EOF
}

bench_k() { bench_k1; bench_k2; bench_k3; bench_k4; }

bench_k2() {
  SDL_VIDEODRIVER=dummy ${PINNED}"$BUILD/bench/bench_scrape" 20000
}

# Both list sizes in one process, interleaved; medians of RUNS x 2.
bench_l1() {
  gbench l1 bench_scroll
  medians l1 <<'EOF'
small, large = m("ScrollEvent/10")["real_time"], m("ScrollEvent/1000000")["real_time"]
unit, ratio = m("ScrollEvent/10")["time_unit"], large / small
print(f"l1 a scroll event, N = 10 vs 1,000,000{label}: {small:.3f} {unit} vs {large:.3f} {unit} (medians); "
      f"1,000,000/10 = {ratio:.2f} (goal <= 1.1: {verdict(ratio <= 1.1)})")
EOF
}

bench_l2() {
  gbench l2 bench_widgets
  medians l2 <<'EOF'
live, still = m("Controls")["real_time"], m("Static")["real_time"]
unit = m("Controls")["time_unit"]
print(f"l2 a frame of 2,000 controls{label}: controls {live:.3f} {unit}, the same screen static "
      f"{still:.3f} {unit} (medians); controls/static = {live / still:.2f} (reported)")
EOF
}

# l3: the label rebuild, both effects against plain.
bench_l3() {
  gbench l3 bench_label
  medians l3 <<'EOF'
plain, both = m("Plain")["cpu_time"], m("BothEffects")["cpu_time"]
unit = m("Plain")["time_unit"]
print(f"l3 a 1,000-character label rebuilt{label}: plain {plain:.1f} {unit}, gradient + spacing {both:.1f} {unit} "
      f"(medians of CPU time); both/plain = {both / plain:.2f} (reported)")
EOF
}

bench_l() {
  bench_l1
  bench_l2
  bench_l3
}

case "$WHICH" in
  a) bench_a ;;
  b) bench_b ;;
  c) bench_c ;;
  d) bench_d ;;
  e) bench_e ;;
  f) bench_f ;;
  g) bench_g ;;
  h) bench_h ;;
  i) bench_i ;;
  j) bench_j ;;
  k) bench_k ;;
  k1) bench_k1 ;;
  k2) bench_k2 ;;
  k3) bench_k3 ;;
  k4) bench_k4 ;;
  l) bench_l ;;
  l1) bench_l1 ;;
  l2) bench_l2 ;;
  l3) bench_l3 ;;
  all) bench_a; bench_b; bench_c; bench_d; bench_e; bench_f; bench_g; bench_h; bench_i; bench_j; bench_k; bench_l ;;
esac
