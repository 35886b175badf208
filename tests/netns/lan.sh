#!/usr/bin/env bash
# A small shaped LAN for network tests, made of network namespaces that exist only for one run.
#
#   lan.sh run [--hosts N] [--delay MS] [--jitter MS] [--loss PCT] [--timeout S] [--out DIR]
#              -- CMD0 ... [::: CMD1 ... ::: ...]
#   lan.sh check        exits 0 when a run can be made here, 77 (with the reason) when not
#
# Host i (0..N-1) is the namespace skyrace-<pid>-<i> with the address 10.99.0.<i+1>/24 on its
# interface tap0 (broadcast 10.99.0.255) and its own loopback. The hosts meet on one virtual
# switch; each host's link to it is shaped in both directions:
#   --delay MS   one-way delay from host to host (half of it on each of the two links a packet
#                crosses), so a ping between two hosts takes about 2 x MS
#   --jitter MS  the one-way delay varies by up to about MS either way (half on each link)
#   --loss PCT   each host drops PCT percent of the packets it receives, at random
# The commands are separated by ":::" and run at once, command i in host i, without a shell (a
# single command runs in every host). Each sees LAN_HOST (its number), LAN_ADDR (its address)
# and LAN_HOSTS (every address, separated by spaces). Its standard output and error go to
# DIR/host<i>.out and its exit status to DIR/host<i>.status; DIR is --out or a new temporary
# folder, printed on the last line ("lan: outputs in DIR"). A command still running after
# --timeout seconds (60) is stopped. The exit status is 0 when every command succeeded, else 1.
#
# Whatever happens (an error, Ctrl-C, a stop), the namespaces, links and processes of the run are
# removed before it exits; the outputs stay. Nothing touches the machine's own interfaces.
# Needs root, iproute2, vde2 (vde_switch, wirefilter) and, for --loss, nftables.
set -euo pipefail

skip() {
  echo "lan: skipped: $*" >&2
  exit 77
}

usage() {
  echo "lan: $*" >&2
  echo "usage: lan.sh run [--hosts N] [--delay MS] [--jitter MS] [--loss PCT] [--timeout S]" \
    "[--out DIR] -- CMD ... [::: CMD ...]" >&2
  exit 2
}

check() {
  [ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces)"
  local tool
  for tool in ip vde_switch wirefilter nft timeout; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (scripts/setup.sh installs it)"
  done
}

number() {  # name value: a whole decimal number
  [[ $2 =~ ^[0-9]+$ ]] || usage "$1 needs a whole number, got '$2'"
}

[ $# -ge 1 ] || usage "no command"
case $1 in
  check)
    check
    exit 0
    ;;
  run) shift ;;
  *) usage "unknown command '$1'" ;;
esac

hosts="" delay=0 jitter=0 loss=0 limit=60 out=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  [ $# -ge 2 ] || usage "$1 needs a value"
  case $1 in
    --hosts) number "$1" "$2"; hosts=$2 ;;
    --delay) number "$1" "$2"; delay=$2 ;;
    --jitter) number "$1" "$2"; jitter=$2 ;;
    --loss) number "$1" "$2"; loss=$2 ;;
    --timeout) number "$1" "$2"; limit=$2 ;;
    --out) out=$2 ;;
    *) usage "unknown option '$1'" ;;
  esac
  shift 2
done
[ "${1:-}" = "--" ] || usage "the commands follow --"
shift

# The commands, one array per host, kept as words (never run through a shell).
commands=()
current=()
for word in "$@"; do
  if [ "$word" = ":::" ]; then
    commands+=("$(printf '%q ' "${current[@]}")")
    current=()
  else
    current+=("$word")
  fi
done
[ ${#current[@]} -gt 0 ] || usage "a command is empty"
commands+=("$(printf '%q ' "${current[@]}")")
[ -n "$hosts" ] || hosts=${#commands[@]}
[ "$hosts" -ge 1 ] && [ "$hosts" -le 200 ] || usage "--hosts must be 1..200"
[ "$loss" -le 100 ] || usage "--loss must be 0..100"
if [ ${#commands[@]} -ne 1 ] && [ ${#commands[@]} -ne "$hosts" ]; then
  usage "${#commands[@]} commands for $hosts hosts"
fi
check

if [ -n "$out" ]; then
  mkdir -p -- "$out"
  dir=$(cd -- "$out" && pwd)
else
  dir=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-lan.XXXXXX")
fi
wires=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-lan-wires.XXXXXX")
prefix="skyrace-$$"
namespaces=()
helpers=()  # switches and link filters
jobs_=()     # the commands

cleanup() {
  local status=$?
  trap - EXIT INT TERM
  local pid
  for pid in "${jobs_[@]}" "${helpers[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${jobs_[@]}" "${helpers[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  local ns
  for ns in "${namespaces[@]}"; do
    ip netns delete "$ns" 2>/dev/null || true
  done
  rm -rf -- "$wires"
  echo "lan: outputs in $dir"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The switches and filters run in the foreground (so that this script reaps them) and read a
# console on standard input: they get one that never ends.
mkfifo "$wires/hold"
exec 3<>"$wires/hold"

wait_for() {  # what command...: up to 5 s for the command to succeed
  local what=$1 i
  shift
  for ((i = 0; i < 100; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "lan: $what did not come up" >&2
  exit 1
}

# Each of the two links a packet crosses takes half of the one-way delay and jitter.
link_delay=$(awk -v d="$delay" -v j="$jitter" 'BEGIN { printf "%g+%g", d / 2, j / 2 }')

vde_switch -x -s "$wires/hub" <&3 >"$wires/hub.log" 2>&1 &
helpers+=($!)
wait_for "the switch" test -S "$wires/hub/ctl"

addresses=""
for ((i = 0; i < hosts; i++)); do
  addresses+="${addresses:+ }10.99.0.$((i + 1))"
done

for ((i = 0; i < hosts; i++)); do
  ns="$prefix-$i"
  ip netns add "$ns"
  namespaces+=("$ns")
  ip -n "$ns" link set lo up
  # The host's own switch owns its tap0 inside the namespace; the filter joins it to the hub.
  ip netns exec "$ns" vde_switch -s "$wires/host$i" -t tap0 <&3 >"$wires/host$i.log" 2>&1 &
  helpers+=($!)
  wait_for "host $i's interface" ip -n "$ns" link show tap0
  wait_for "host $i's switch" test -S "$wires/host$i/ctl"
  wirefilter -v "$wires/host$i:$wires/hub" -d "$link_delay" <&3 >"$wires/filter$i.log" 2>&1 &
  helpers+=($!)
  ip -n "$ns" addr add "10.99.0.$((i + 1))/24" broadcast 10.99.0.255 dev tap0
  ip -n "$ns" link set tap0 up
  if [ "$loss" -gt 0 ]; then
    ip netns exec "$ns" nft -f - <<EOF
table inet lan {
  chain input {
    type filter hook input priority 0; policy accept;
    numgen random mod 100 < $loss drop
  }
}
EOF
  fi
done

for ((i = 0; i < hosts; i++)); do
  command=${commands[0]}
  [ ${#commands[@]} -eq 1 ] || command=${commands[$i]}
  eval "words=($command)"
  ip netns exec "$prefix-$i" env LAN_HOST="$i" LAN_ADDR="10.99.0.$((i + 1))" \
    LAN_HOSTS="$addresses" timeout "$limit" "${words[@]}" >"$dir/host$i.out" 2>&1 </dev/null &
  jobs_+=($!)
done

failed=0
for ((i = 0; i < hosts; i++)); do
  status=0
  wait "${jobs_[$i]}" || status=$?
  echo "$status" >"$dir/host$i.status"
  [ "$status" -eq 0 ] || failed=1
done
jobs_=()
exit "$failed"
