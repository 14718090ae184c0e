#!/bin/bash
# A private saned for a test suite, on 127.0.0.1 only, with the SANE test
# backend alone and an A4 scan area.
#   saned_ctl.sh start BASE [PORT]  prints "PORT PGID CONFIGDIR" once it listens
#   saned_ctl.sh stop PGID      ends the whole process group (parent and the
#                               children that serve connections)
#   saned_ctl.sh kill PGID      the same with SIGKILL: a server that dies
#   saned_ctl.sh scanimage CONFIGDIR OUT ARGS...   the same device, natively
set -u
listening() { ss -ltn 2>/dev/null | grep -q "127.0.0.1:$1 "; }
case "$1" in
start)
  mkdir -p "$2" || exit 1
  dir=$(mktemp -d "$2/saned.XXXXXX") || exit 1
  echo test >"$dir/dll.conf"
  echo 127.0.0.1 >"$dir/saned.conf"
  # The test backend's defaults, but an A4 maximum (Debian's is 200 mm).
  cat >"$dir/test.conf" <<CONF
number_of_devices 2
mode Gray
depth 8
resolution 50.0
test-picture "Solid black"
geometry_min 0.0
geometry_max 300.0
geometry_quant 1.0
tl_x 0.0
tl_y 0.0
br_x 210.0
br_y 297.0
CONF
  for port in ${3:-$(shuf -i 20000-60000 -n 50)}; do
    listening "$port" && continue
    # The time limit ends a server whose suite died before stopping it.
    SANE_CONFIG_DIR=$dir setsid timeout 1800 saned -l -e -b 127.0.0.1 -p "$port" \
      >"$dir/saned.log" 2>&1 </dev/null &
    pid=$!
    for _ in $(seq 100); do
      listening "$port" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    if listening "$port"; then
      pgid=$(ps -o pgid= -p "$pid" | tr -d ' ')
      echo "$port $pgid $dir"
      exit 0
    fi
    kill "$pid" 2>/dev/null
  done
  echo "saned did not start: $(cat "$dir/saned.log")" >&2
  exit 1 ;;
stop|kill)
  sig=TERM; [ "$1" = kill ] && sig=KILL
  kill -"$sig" -- "-$2" 2>/dev/null
  for _ in $(seq 100); do
    kill -0 -- "-$2" 2>/dev/null || exit 0
    sleep 0.05
  done
  kill -KILL -- "-$2" 2>/dev/null
  exit 0 ;;
scanimage)
  dir=$2 out=$3; shift 3
  SANE_CONFIG_DIR=$dir scanimage -d test:0 --format=pnm "$@" >"$out" ;;
*) echo "usage: $0 start BASE | stop PGID | kill PGID | scanimage DIR OUT ARGS" >&2; exit 2 ;;
esac
