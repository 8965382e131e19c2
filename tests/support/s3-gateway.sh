#!/usr/bin/env bash
# s3-gateway.sh - throw-away single-node Ceph (mon + memstore OSD + radosgw/beast)
# on 127.0.0.1, everything inside one folder.  For tests against a real S3 server.
#
#   s3-gateway.sh [start] [DIR]   start; DIR is created if missing (must be empty),
#                               default: a new mktemp -d folder.  Prints KEY=VALUE
#                               lines on stdout (S3_ENDPOINT, S3_ACCESS_KEY, ...).
#   s3-gateway.sh stop DIR        stop the daemons started in DIR (by the pids
#                               recorded there) and delete DIR.
#   s3-gateway.sh env DIR         print the KEY=VALUE lines again.
#   s3-gateway.sh fresh DIR       the test run's fixture: stops what an earlier,
#                                 interrupted run left in DIR, then starts anew,
#                                 watched by the process that runs the tests.
#
# Environment knobs (all optional):
#   S3_ACCESS_KEY / S3_SECRET_KEY   fixed credentials (default: random per run)
#   S3_PORT                         radosgw port (default: a free port)
#   S3_MEMSTORE_BYTES               OSD memstore size in bytes (default 1 GiB)
#   S3_WITH_MGR=1                   also start ceph-mgr (not needed for S3)
#   S3_KEEP=1                       on stop, keep DIR (logs) instead of deleting it
#   S3_TIMEOUT                      seconds to wait for each daemon (default 60)
#   S3_WATCH_PID=PID                stop and clean up by itself once process PID
#                                   has exited (e.g. the test runner: S3_WATCH_PID=$$)
#
# Needs Debian 12 packages: ceph-mon ceph-osd radosgw ceph-common
# (+ ceph-mgr only for S3_WITH_MGR=1), curl, python3.  No systemd, nothing
# written to /etc/ceph, /var/lib/ceph or /var/log/ceph.
set -euo pipefail

PY=/usr/bin/python3
SELF=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
log() { printf '[s3-gateway] %s\n' "$*" >&2; }
die() { log "ERROR: $*"; exit 1; }
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN{printf "%.2f", b-a}'; }

freeport() {
  "$PY" -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

randstr() { # $1 = length, alphanumeric
  local s
  s=$(LC_ALL=C tr -dc 'A-Za-z0-9' </dev/urandom | head -c "$1") || true
  printf '%s' "$s"
}

# --- pid handling: only ever kill processes whose command line names our conf
ours() { # pid -> true if that process runs with our conf file
  local pid=$1
  local c
  [ -n "$pid" ] || return 1
  c=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") || return 1
  [[ $c == *" $D/ceph.conf "* ]]
}

stop_cluster() {
  local t0 pids=() p f
  t0=$(now)
  [ -f "$D/.s3-fixture" ] || die "$D was not made by s3-gateway.sh (no .s3-fixture marker)"
  for f in "$D"/pids/*.pid; do
    [ -e "$f" ] || continue
    p=$(cat "$f")
    if ours "$p"; then pids+=("$p"); fi
  done
  # Order matters: radosgw (and mgr) first -- on SIGTERM radosgw unregisters its
  # watches on the OSD and hangs (up to its 120 s alarm) if the OSD is already
  # gone; then the OSD (it tells the mon it is going down); the mon last.
  stop_pids() {
    local p left deadline
    [ $# -gt 0 ] || return 0
    kill -TERM "$@" 2>/dev/null || true
    deadline=$(( $(date +%s) + ${S3_STOP_TIMEOUT:-5} ))
    while :; do
      left=0
      # a zombie (exited, not yet reaped by pid 1) has an empty cmdline: counts as gone
      for p in "$@"; do ours "$p" && left=1; done
      [ $left = 0 ] && break
      if [ "$(date +%s)" -ge "$deadline" ]; then
        for p in "$@"; do ours "$p" && { log "pid $p did not stop on SIGTERM: SIGKILL"; kill -KILL "$p" 2>/dev/null || true; }; done
        sleep 0.2; break
      fi
      sleep 0.05
    done
  }
  local rgw=() osd=() mon=() c
  for p in "${pids[@]:-}"; do
    [ -n "$p" ] || continue
    c=$(tr '\0' ' ' 2>/dev/null <"/proc/$p/cmdline") || continue
    case "$c" in
      ceph-mon*) mon+=("$p") ;;
      ceph-osd*) osd+=("$p") ;;
      *) rgw+=("$p") ;;
    esac
  done
  stop_pids "${rgw[@]:-}"
  stop_pids "${osd[@]:-}"
  stop_pids "${mon[@]:-}"
  if [ "${S3_KEEP:-0}" = 1 ]; then
    log "stopped in $(elapsed "$t0")s; kept $D"
  else
    rm -rf -- "$D"
    log "stopped and removed $D in $(elapsed "$t0")s"
  fi
}

print_env() {
  cat "$D/s3.env"
}

wait_for() { # daemon-name, description, command... : poll until command succeeds
  local name=$1 what=$2; shift 2
  local deadline=$(( $(date +%s) + ${S3_TIMEOUT:-60} ))
  until "$@" >/dev/null 2>&1; do
    if ! alive "$name"; then
      log "$what exited: $(tail -n 5 "$D/log/$name.out" 2>/dev/null)"
      log "see $D/log/*.log"; return 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      log "timed out waiting for $what (see $D/log)"; return 1
    fi
    sleep 0.2
  done
}

launch() { # name, command... : run in background, record pid
  local name=$1; shift
  ( cd "$D" && exec "$@" </dev/null >>"$D/log/$name.out" 2>&1 ) &
  echo $! >"$D/pids/$name.pid"
}

alive() { ours "$(cat "$D/pids/$1.pid")"; }

rgw_ready() { # our radosgw answers anonymous ListBuckets (not some other server on the port)
  local o; o=$(curl -sf --max-time 3 "http://127.0.0.1:$1/") && [[ $o == *ListAllMyBucketsResult* ]]
}

osd_up() { local o; o=$(timeout 10 ceph -c "$D/ceph.conf" osd dump 2>/dev/null) && [[ $o == *$'\n'"osd.$1 up "* ]]; }

start_cluster() {
  local t0 t fsid monport rgwport ak sk osd_uuid osd_sec osd_id asok
  t0=$(now)
  for b in ceph-mon ceph-osd radosgw radosgw-admin ceph ceph-authtool monmaptool curl; do
    command -v "$b" >/dev/null || die "$b not found (apt-get install ceph-mon ceph-osd radosgw ceph-common curl)"
  done
  if [ -e "$D" ] && [ -n "$(ls -A "$D" 2>/dev/null)" ]; then
    die "$D is not empty (stop the previous run first: $0 stop $D)"
  fi
  case "$D" in /*) ;; *) D=$PWD/$D ;; esac
  case "$D" in *[[:space:]]*) die "folder path must not contain white space: '$D'" ;; esac
  mkdir -p "$D"
  D=$(cd "$D" && pwd -P)
  : >"$D/.s3-fixture"
  STARTED=1
  mkdir -p "$D"/{mon,osd,run,log,pids,crash,tmp}
  export CEPH_CONF="$D/ceph.conf"
  unset CEPH_ARGS || true

  fsid=$(cat /proc/sys/kernel/random/uuid)
  rgwport=${S3_PORT:-$(freeport)}
  monport=$(freeport)
  [ "$monport" != "$rgwport" ] || monport=$(freeport)
  ak=${S3_ACCESS_KEY:-$(randstr 20 | tr a-z A-Z)}
  sk=${S3_SECRET_KEY:-$(randstr 40)}

  # UNIX socket paths are limited to 107 bytes: use the admin socket only if it fits.
  asok="$D/run/\$name.asok"
  if [ $(( ${#D} + 30 )) -gt 107 ]; then asok=""; fi

  cat >"$D/ceph.conf" <<EOF
[global]
fsid = $fsid
mon host = [v2:127.0.0.1:$monport]
mon initial members = a
public addr = 127.0.0.1
ms bind msgr1 = false
ms bind ipv6 = false
auth cluster required = cephx
auth service required = cephx
auth client required = cephx
auth allow insecure global id reclaim = false
keyring = $D/keyring
run dir = $D/run
admin socket = $asok
pid file = $D/run/\$name.pid
log file = $D/log/\$name.log
log to stderr = false
err to stderr = true
crash dir = $D/crash
tmp dir = $D/tmp
mon cluster log file = $D/log/cluster.log
mon data = $D/mon/\$name
osd data = $D/osd/\$name
# a nearly full disk must not stop the mon (default: shuts down below 5% free)
mon data avail warn = 1
mon data avail crit = 0
mon allow pool size one = true
mon allow pool delete = true
mon max pg per osd = 1000
mon warn on pool no redundancy = false
osd pool default size = 1
osd pool default min size = 1
osd pool default pg num = 8
osd pool default pgp num = 8
osd pool default pg autoscale mode = off
osd crush chooseleaf type = 0
# one node: commit map changes (pool creation, osd up) quickly instead of once a second
paxos propose interval = 0.1
osd objectstore = memstore
memstore device bytes = ${S3_MEMSTORE_BYTES:-1073741824}
[client.rgw.s3]
rgw frontends = beast endpoint=127.0.0.1:$rgwport
rgw thread pool size = 16
rgw dns name = localhost
rgw enable static website = true
rgw dns s3website name = s3-website.localhost
EOF

  # All keys go into one keyring; ceph-mon --mkfs imports them with their caps,
  # so no 'ceph auth' round trips are needed later.
  osd_sec=$(ceph-authtool --gen-print-key)
  ceph-authtool --create-keyring "$D/keyring" -n mon. --gen-key --cap mon 'allow *' >/dev/null
  ceph-authtool "$D/keyring" -n client.admin --gen-key \
    --cap mon 'allow *' --cap osd 'allow *' --cap mgr 'allow *' --cap mds 'allow *' >/dev/null
  ceph-authtool "$D/keyring" -n client.rgw.s3 --gen-key \
    --cap mon 'allow rw' --cap osd 'allow rwx' --cap mgr 'allow rw' >/dev/null
  ceph-authtool "$D/keyring" -n mgr.x --gen-key \
    --cap mon 'allow profile mgr' --cap osd 'allow *' --cap mds 'allow *' >/dev/null
  monmaptool --create --fsid "$fsid" --addv a "[v2:127.0.0.1:$monport]" "$D/monmap" >/dev/null
  ceph-mon -c "$D/ceph.conf" --mkfs -i a --monmap "$D/monmap" --keyring "$D/keyring" \
    >>"$D/log/mkfs.out" 2>&1 || die "ceph-mon --mkfs failed: $(tail -5 "$D/log/mkfs.out")"

  t=$(now)
  launch mon.a ceph-mon -c "$D/ceph.conf" -i a -f
  wait_for mon.a ceph-mon timeout 10 ceph -c "$D/ceph.conf" mon stat
  log "mon up after $(elapsed "$t")s"

  t=$(now)
  osd_uuid=$(cat /proc/sys/kernel/random/uuid)
  printf '{"cephx_secret": "%s"}\n' "$osd_sec" >"$D/tmp/osd-new.json"
  osd_id=$(ceph -c "$D/ceph.conf" osd new "$osd_uuid" -i "$D/tmp/osd-new.json")
  ceph-authtool "$D/keyring" -n "osd.$osd_id" --add-key "$osd_sec" >/dev/null
  mkdir -p "$D/osd/osd.$osd_id"
  ceph-osd -c "$D/ceph.conf" -i "$osd_id" --mkfs --osd-uuid "$osd_uuid" \
    >>"$D/log/mkfs.out" 2>&1 || die "ceph-osd --mkfs failed: $(tail -5 "$D/log/mkfs.out")"
  launch "osd.$osd_id" ceph-osd -c "$D/ceph.conf" -i "$osd_id" -f
  wait_for "osd.$osd_id" ceph-osd osd_up "$osd_id"
  log "osd up after $(elapsed "$t")s"

  if [ "${S3_WITH_MGR:-0}" = 1 ]; then
    mkdir -p "$D/mgr"
    launch mgr.x ceph-mgr -c "$D/ceph.conf" -i x -f --mgr-data "$D/mgr/x"
  fi

  t=$(now)
  launch rgw.s3 radosgw -c "$D/ceph.conf" -n client.rgw.s3 -f
  wait_for rgw.s3 radosgw rgw_ready "$rgwport"
  log "radosgw up after $(elapsed "$t")s"

  t=$(now)
  radosgw-admin -c "$D/ceph.conf" user create --uid=tester --display-name="S3 test user" \
    --access-key="$ak" --secret-key="$sk" >"$D/tmp/user.json" 2>>"$D/log/radosgw-admin.out" \
    || die "radosgw-admin user create failed: $(tail -5 "$D/log/radosgw-admin.out")"
  log "user created after $(elapsed "$t")s; total $(elapsed "$t0")s"

  if [ -n "${S3_WATCH_PID:-}" ]; then
    # Watchdog: polls once a second; its command line names our conf so that
    # 'stop' recognises (and ends) it like the daemons.
    ( cd / && exec bash -c '
        alive() { local s; s=$(sed "s/.*) //" /proc/$1/stat 2>/dev/null | cut -d" " -f1); [ -n "$s" ] && [ "$s" != Z ]; }
        while alive "$1"; do sleep 1; done
        exec "$2" stop "$3"' s3-watchdog "$S3_WATCH_PID" "$SELF" "$D" "$D/ceph.conf" \
        </dev/null >>"$D/log/watchdog.out" 2>&1 ) &
    echo $! >"$D/pids/watchdog.pid"
  fi

  cat >"$D/s3.env" <<EOF
S3_ENDPOINT=http://127.0.0.1:$rgwport
S3_ACCESS_KEY=$ak
S3_SECRET_KEY=$sk
S3_REGION=us-east-1
S3_VHOST_SUFFIX=localhost
S3_WEBSITE_SUFFIX=s3-website.localhost
S3_DIR=$D
CEPH_CONF=$D/ceph.conf
EOF
  print_env
}

cmd=start
case "${1:-}" in
  start|stop|env|fresh) cmd=$1; shift ;;
  -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
esac
D=${1:-}
[ "$cmd" = start ] || D=${D:-${S3_DIR:-}}

case "$cmd" in
  start)
    if [ -z "$D" ]; then D=$(mktemp -d "${TMPDIR:-/tmp}/s3fixture.XXXXXX"); fi
    STARTED=0
    trap 'rc=$?; if [ $rc -ne 0 ] && [ "$STARTED" = 1 ]; then
            log "start failed; stopping what was started, logs kept in $D/log"
            S3_KEEP=1 stop_cluster || true
          fi' EXIT
    start_cluster
    trap - EXIT
    ;;
  fresh)
    [ -n "$D" ] || die "usage: $0 fresh DIR"
    if [ -f "$D/.s3-fixture" ]; then "$SELF" stop "$D" || true; fi
    rm -rf -- "$D"
    S3_WATCH_PID=${S3_WATCH_PID:-$PPID} exec "$SELF" start "$D"
    ;;
  stop)
    [ -n "$D" ] || die "usage: $0 stop DIR"
    [ -d "$D" ] || { log "$D does not exist: nothing to stop"; exit 0; }
    D=$(cd "$D" && pwd -P)
    stop_cluster
    ;;
  env)
    [ -n "$D" ] || die "usage: $0 env DIR"
    D=$(cd "$D" && pwd -P)
    print_env
    ;;
esac
